// The console's control events. Not built on Linux.

#include <windows.h>

#include <atomic>

#include "platform/termination.hpp"

namespace kelu::platform {
namespace {

std::function<void()> request_handler;
std::atomic<bool> requested{false};

BOOL WINAPI on_control(DWORD type) {
  if (requested.exchange(true)) return FALSE;  // the default: end at once
  request_handler();
  // Returning from a close, logoff or shutdown event ends the process; holding this thread
  // gives the program the system's few seconds to end by itself.
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

void hold_termination_requests() {}

void on_first_termination_request(std::function<void()> on_request) {
  request_handler = std::move(on_request);
  SetConsoleCtrlHandler(on_control, TRUE);
}

void release_termination_requests() {}

}  // namespace kelu::platform
