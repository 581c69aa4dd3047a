// Process set-up of the engine tests, done before main while the process has one thread:
// a private mount namespace whose hosts file maps the test host name to 127.0.0.1 (proxy tests
// need a target that is not on the local network), and the system proxy variables.

#include "http/environment.hpp"

#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "http/lsan.hpp"
#include "http/peers.hpp"

namespace kelu::test {
namespace {

bool map_test_host() {
  if (::geteuid() != 0) return false;
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  std::string hosts;
  {
    std::ifstream in("/etc/hosts");
    hosts.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  hosts += std::string("\n127.0.0.1 ") + test_host + "\n";
  char path[] = "/tmp/kelu-hosts-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return false;
  ::close(fd);
  write_file(path, hosts);
  ::chmod(path, 0644);  // the proxies drop to an unprivileged user and still resolve through it
  bool ok = ::mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
  ::unlink(path);  // the bind mount keeps the file alive
  return ok;
}

std::uint16_t set_proxy_environment() {
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                           "all_proxy", "NO_PROXY", "no_proxy"}) {
    ::unsetenv(name);
  }
  std::uint16_t port = free_port();
  ::setenv("HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
  return port;
}

const bool mapped = map_test_host();
const std::uint16_t proxy_port = set_proxy_environment();

}  // namespace

bool test_host_available() {
  (void)mapped;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (::getaddrinfo(test_host, nullptr, &hints, &res) != 0) return false;
  ::freeaddrinfo(res);
  return true;
}

std::uint16_t system_proxy_port() { return proxy_port; }

}  // namespace kelu::test
