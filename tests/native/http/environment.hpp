#pragma once

#include <cstdint>

namespace kelu::test {

// Whether the test host name resolves to 127.0.0.1 in this process (it needs root: the hosts
// file is replaced in a private mount namespace before main runs).
bool test_host_available();
// The port that HTTP_PROXY names for this process: the system proxy of the tests.
std::uint16_t system_proxy_port();

}  // namespace kelu::test
