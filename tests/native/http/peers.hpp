/*
 * Lets a test choose a port, start a program on it as a Peer, wait until it accepts connections
 * and then send a request built from base_args. A Peer owns its child process, so it must stay in
 * scope for as long as the test talks to it. Both send functions call the HTTP command directly,
 * without the dispatcher's table, and turn its callback into a future. The certificates and the
 * request counter are function statics, shared by all tests of the process.
 */
#pragma once
// Real loopback peers for the engine's tests: helper processes (proxies, the HTTP/2 origin),
// a test certificate authority, free ports, and a synchronous send through the command.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "core/reply.hpp"
#include "http/commands.hpp"
#include "support/reply.hpp"

namespace kelu::test {

// A host name that is not on the local network but reaches 127.0.0.1 (see map_test_host).
inline constexpr const char* test_host = "origin.kelu-test";

// Binds with port 0, so the kernel picks an unused port, then reads the choice back with
// getsockname. The socket is closed before returning, which leaves the port for the caller to
// bind.
inline std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Makes a real connection and drops it, so a peer that counts connections sees each probe.
inline bool port_open(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

inline bool wait_for_port(std::uint16_t port, int tries = 3000) {  // up to 30 s on a busy machine
  for (int i = 0; i < tries; ++i) {
    if (port_open(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The name becomes part of a shell command, so it must be a plain program name. The shell is
// needed because command is one of its builtins.
inline bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process that is stopped (TERM, then KILL) when the object goes away.
class Peer {
 public:
  Peer() = default;
  // Returns in the parent right after the fork, before the program is ready; use wait_for_port for
  // that. The list must not be empty, as its first entry is the program, looked up in PATH. The
  // child leads its own process group, so stop() can also reach processes it starts.
  explicit Peer(std::vector<std::string> argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      // execvp finds the end of the arguments by this null pointer.
      args.push_back(nullptr);
      ::setpgid(0, 0);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a test process that dies
      // The output of peers is discarded unless this variable is set, whatever its value.
      if (std::getenv("KELU_TEST_PEER_LOGS") == nullptr) {
        std::FILE* null = std::fopen("/dev/null", "w");
        if (null) {
          ::dup2(::fileno(null), 1);
          ::dup2(::fileno(null), 2);
        }
      }
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  // The source gives up its pid, so one object alone stops the child.
  Peer(Peer&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  Peer& operator=(Peer&& o) noexcept {
    // The child held so far is stopped first; overwriting its pid would leave it running with no
    // owner.
    stop();
    pid_ = o.pid_;
    o.pid_ = -1;
    return *this;
  }
  ~Peer() { stop(); }
  // True while a pid is held, that is until stop() or a move; it does not ask whether the child is
  // still alive.
  bool running() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    // Waits up to 2 seconds, 200 times 10 ms, for a clean exit, and reaps the child as soon as it
    // ends. After that KILL cannot be ignored, so the blocking waitpid may follow.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Stays -1 when there is no child, also after a failed fork; stop() then does nothing.
  pid_t pid_ = -1;
};

inline std::filesystem::path make_temp_dir(const std::string& tag) {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / ("kelu-" + tag + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer. A
  // failure gives an empty path, and removing the directory is left to the caller.
  char* made = ::mkdtemp(tmpl.data());
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

inline void write_file(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test CA and a server certificate for localhost, 127.0.0.1 and the test host.
struct TestCertificates {
  std::filesystem::path dir, ca, key, cert;
  bool ok = false;
};

inline const TestCertificates& test_certificates() {
  // Made once, on first use, because generating keys is slow. Callers check ok, which is false
  // when any openssl step fails.
  static TestCertificates c = [] {
    TestCertificates t;
    t.dir = make_temp_dir("certs");
    t.ca = t.dir / "ca.pem";
    t.key = t.dir / "server.key";
    t.cert = t.dir / "server.pem";
    std::string d = t.dir.string();
    write_file(t.dir / "ext.cnf",
               std::string("subjectAltName=DNS:localhost,IP:127.0.0.1,DNS:") + test_host + "\n");
    // The cd comes first because the file names that follow are relative, and && stops at the
    // first step that fails.
    std::string cmd =
        "cd " + d +
        " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
        "-subj /CN=kelu-test-ca >/dev/null 2>&1 && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "
        "/CN=localhost "
        ">/dev/null 2>&1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
        "-days 2 -extfile ext.cnf >/dev/null 2>&1";
    t.ok = std::system(cmd.c_str()) == 0;
    return t;
  }();
  return c;
}

// Sends through the command as the dispatcher does and waits for the one answer.
inline core::Reply send(const nlohmann::json& args) {
  // Shared because after a time-out the callback may still run, when this function has already
  // returned.
  auto promise = std::make_shared<std::promise<core::Reply>>();
  auto future = promise->get_future();
  http::send_http_request(core::Args::from_json(args), [promise](core::Reply r) {
    promise->set_value(test_support::parsed(std::move(r)));
  });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    return core::Reply::failure("test: no answer within 60 s");
  }
  return future.get();
}

// Has no time limit of its own: the caller waits on the future, and can start many sends or cancel
// one meanwhile.
inline std::future<core::Reply> send_async(const nlohmann::json& args) {
  auto promise = std::make_shared<std::promise<core::Reply>>();
  auto future = promise->get_future();
  http::send_http_request(core::Args::from_json(args), [promise](core::Reply r) {
    promise->set_value(test_support::parsed(std::move(r)));
  });
  return future;
}

// The arguments of a plain send; tests change what they need.
inline nlohmann::json base_args(const std::string& url, const std::string& method = "GET") {
  // Gives each request its own id, req-0, req-1 and so on, since a cancel finds its request by id.
  // The counter is atomic, so threads may call this at the same time.
  static std::atomic<int> counter{0};
  return nlohmann::json{{"requestId", "req-" + std::to_string(counter.fetch_add(1))},
                        {"method", method},
                        {"url", url},
                        {"headers", nlohmann::json::object()},
                        {"useSystemProxy", false},
                        {"logRequest", false}};
}

}  // namespace kelu::test
