#pragma once
// A request from outside to end the program (a signal: a session logout, `kill`, Ctrl+C) is a
// close that cannot ask: the page writes back what it still holds (the open tabs are saved a
// moment after each change) and then ends the program through the process plug-in. Without a
// page that listens, or when the page has not ended the program within the grace, the shell
// ends it. The exit code is 0 either way; a second request in the meantime ends the process at
// once.

#include <chrono>

namespace kelu::shell {

class Host;

inline constexpr std::chrono::milliseconds exit_request_grace{5000};

// Main thread: from now on the first termination request is answered as above.
void end_on_termination_request(Host& host);

}  // namespace kelu::shell
