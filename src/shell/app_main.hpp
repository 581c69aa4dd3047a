#pragma once
// The native host's spine: plug-ins in order, setup step, command handler, the configuration
// built on its own thread, and the event loop.

#include <functional>

#include "shell/app_context.hpp"

namespace kelu::shell {

inline constexpr std::size_t context_thread_stack_bytes = 8u << 20;
inline constexpr int fatal_exit_status = 101;

int run(int argc, char** argv);

// Builds the configuration on a thread with an 8 MiB stack and waits for it. A thread that
// cannot start, or a builder that fails, ends the process with status 101.
AppContext build_context_on_thread(const std::function<AppContext()>& builder);

// The setup step: the store paths, then the main window's minimum size.
void setup_app(class Host& host);

}  // namespace kelu::shell
