#pragma once
// Requests from outside to end the program: on Linux the signals SIGTERM (`kill`, a logout),
// SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal went away); on Windows the console's
// Ctrl+C, close, logoff and shutdown events.

#include <functional>

namespace kelu::platform {

// On the main thread, before it starts any thread of ours. Linux: the signals are held from now
// on: they wait for `on_first_termination_request`, and the threads and the helper processes
// started from here (the web view's) inherit the blocked mask. So a signal to the whole process
// group (Ctrl+C) does not end the web view's processes under a page that is still writing; they
// end with the program. A signal ignored from the start (nohup) stays ignored. Windows: nothing.
void hold_termination_requests();

// On the main thread, once. The first request calls `on_request` once instead of ending the
// process; from then on the requests end the process at once again (a second Ctrl+C does not
// wait). Linux: `on_request` runs on GLib's default main context, from its loop; a request held
// before the call is answered then. Windows: on the console's control thread, which then holds
// the process for the system's few seconds (close, logoff, shutdown).
void on_first_termination_request(std::function<void()> on_request);

// For a program started from here, in its child process before the exec: the signals that
// `hold_termination_requests` holds are let through again. Windows: nothing.
void release_termination_requests();

}  // namespace kelu::platform
