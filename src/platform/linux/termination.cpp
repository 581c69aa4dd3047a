// The signals stay blocked and are read from a signal fd that GLib's main loop watches, so
// nothing of ours runs in signal context but a hand-over: a thread that lets them through (one
// started before the hold: the web view's allocator starts one while the libraries load) passes
// them on to the main thread, where the fd reads them.

#include "platform/termination.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace kelu::platform {
namespace {

constexpr std::array<int, 3> termination_signals{SIGTERM, SIGINT, SIGHUP};
pid_t main_thread = 0;

sigset_t signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : termination_signals) sigaddset(&set, sig);
  return set;
}

void pass_to_main_thread(int sig) {
  const int saved = errno;
  // Never to itself: the main thread lets them through only once they have their default again.
  if (syscall(SYS_gettid) != main_thread) syscall(SYS_tgkill, getpid(), main_thread, sig);
  errno = saved;
}

// Each signal gets `handler`, except one ignored from the start (nohup): that one stays ignored.
void set_handlers(void (*handler)(int)) {
  for (int sig : termination_signals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
}

// From now on a signal ends the process at once: it has its default action and this thread, the
// main one, lets it through.
void give_signals_back() {
  set_handlers(SIG_DFL);
  const sigset_t set = signal_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

gboolean on_signal(gint fd, GIOCondition, gpointer data) {
  // Woken for a signal that a thread letting it through took first: its hand-over comes next.
  signalfd_siginfo info;
  if (read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return G_SOURCE_CONTINUE;
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  close(fd);
  give_signals_back();
  auto* on_request = static_cast<std::function<void()>*>(data);
  (*on_request)();
  delete on_request;
  return G_SOURCE_REMOVE;
}

}  // namespace

void hold_termination_requests() {
  main_thread = static_cast<pid_t>(syscall(SYS_gettid));
  const sigset_t set = signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  set_handlers(pass_to_main_thread);
}

void on_first_termination_request(std::function<void()> on_request) {
  const sigset_t set = signal_set();
  const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) {
    give_signals_back();
    return;
  }
  g_unix_fd_add(fd, G_IO_IN, on_signal, new std::function<void()>(std::move(on_request)));
}

void release_termination_requests() {
  const sigset_t set = signal_set();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // async-signal-safe, for between fork and exec
}

}  // namespace kelu::platform
