/*
 * Listens on loopback and turns each connection into a sequence of parsed requests for one
 * handler, which answers in raw bytes through a Conn. An accept thread starts a thread per
 * connection; that thread reads a head and body, stores the request, calls the handler and then
 * reads the next request on the same socket. One mutex guards the stored requests, the open
 * sockets and the thread list, while an atomic flag tells loops and pauses to end. stop() ends
 * accepting first, then wakes and joins the connection threads. Handlers run on those threads, so
 * state they share with a test needs its own protection.
 */
#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for the engine's tests: every connection gets its own
// thread, every request is recorded, and the handler writes the raw answer (so a test can send
// malformed heads, stall, or hang up).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelu::test {

// Header names keep their case, and order and duplicates are kept too, so tests can check exactly
// what was sent. The body is stored without its chunk framing.
struct SeenRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (any case), or "" when absent.
  std::string header(std::string_view name) const {
    for (const auto& h : headers) {
      if (same(h.first, name)) return h.second;
    }
    return {};
  }
  bool has(std::string_view name) const {
    for (const auto& h : headers) {
      if (same(h.first, name)) return true;
    }
    return false;
  }
  // Gives the values in order of arrival, for checking headers that were sent more than once. It
  // is empty when there are none.
  std::vector<std::string> all(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& h : headers) {
      if (same(h.first, name)) out.push_back(h.second);
    }
    return out;
  }
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // std::tolower is undefined for negative values, so a plain char above 127 has to go through
      // unsigned char first.
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i]))) {
        return false;
      }
    }
    return true;
  }
};

// What a handler gets to answer with. It borrows the descriptor and the server's stop flag;
// serve() stays in charge of closing the socket.
class Conn {
 public:
  explicit Conn(int fd, std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL keeps a client that has
      // gone away, as after a cancel, from ending the test process with SIGPIPE; the rest of the
      // bytes is then dropped without notice.
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // Sleeps in small steps so that stopping the server is never held up.
  void pause(std::chrono::milliseconds total) {
    auto until = std::chrono::steady_clock::now() + total;
    while (!stop_.load() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Only sets a flag. The socket is closed after the handler returns, so bytes may still be
  // written after this call.
  void close_after() { close_ = true; }
  bool closing() const { return close_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::atomic<bool>& stop_;
  bool close_ = false;
};

inline std::string http_response(int status, std::string_view reason,
                                 const std::vector<std::pair<std::string, std::string>>& headers,
                                 std::string_view body, bool content_length = true) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [n, v] : headers) out += n + ": " + v + "\r\n";
  // Without this header and without chunking, the client can find the end of the body only when
  // the connection closes, so such a handler should also call close_after().
  if (content_length) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "\r\n";
  out.append(body);
  return out;
}

inline std::string ok_text(std::string_view body) {
  return http_response(200, "OK", {{"Content-Type", "text/plain"}}, body);
}

class TestServer {
 public:
  using Handler = std::function<void(const SeenRequest&, Conn&)>;

  explicit TestServer(Handler handler, std::uint16_t port = 0) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one.
    addr.sin_port = htons(port);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 512);
    // Reads the address back to learn the chosen port. The socket is already listening, so a
    // client can connect as soon as the constructor returns, even before the accept thread runs.
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  ~TestServer() { stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void stop() {
    // Makes a second call do nothing, so a test may stop the server early and the destructor can
    // still call this.
    if (stop_.exchange(true)) return;
    // Must come before the rest: once the accept thread is gone, no new descriptor or connection
    // thread can be added.
    accept_thread_.join();
    {
      std::lock_guard lock(mutex_);
      // Shutdown wakes a thread blocked in recv but leaves the closing to finish(). The lock is
      // released before the joins, because finish() needs it too.
      for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : conn_threads_) t.join();
    ::close(listen_fd_);
  }

  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
  }
  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Counts requests read completely, including those whose handler is still running. Tests poll it
  // to learn that a request has arrived.
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  std::size_t connections() const { return accepted_.load(); }

 private:
  void accept_loop() {
    while (!stop_.load()) {
      pollfd p{listen_fd_, POLLIN, 0};
      // The 20 ms limit lets the loop see the stop flag even when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      accepted_.fetch_add(1);
      // Held while the thread is started, so the descriptor is listed before finish() can try to
      // remove it.
      std::lock_guard lock(mutex_);
      open_fds_.push_back(fd);
      conn_threads_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Reads until `buf` holds `n` bytes past `from`; false at end of stream.
  bool fill(int fd, std::string& buf, std::size_t want) {
    char tmp[65536];
    // `want` is the total size of the buffer, so bytes that came in with an earlier read count
    // towards it.
    while (buf.size() < want) {
      ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(n));
    }
    return true;
  }
  bool fill_until(int fd, std::string& buf, std::string_view marker, std::size_t from,
                  std::size_t& at) {
    char tmp[65536];
    for (;;) {
      // Searches again from `from` after each read, so a marker split between two reads is still
      // found. `at` is its index in the buffer.
      at = buf.find(marker, from);
      if (at != std::string::npos) return true;
      ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
      if (n <= 0) return false;
      buf.append(tmp, static_cast<std::size_t>(n));
    }
  }

  void serve(int fd) {
    // Lives as long as the connection, so bytes read beyond one request are kept for the next.
    std::string buf;
    Conn conn(fd, stop_);
    while (!stop_.load()) {
      std::size_t end = 0;
      if (!fill_until(fd, buf, "\r\n\r\n", 0, end)) break;
      SeenRequest req;
      std::string head = buf.substr(0, end);
      // Drops the head and its 4-byte end marker. What is left is the start of the body or of the
      // next request.
      buf.erase(0, end + 4);
      std::size_t line_end = head.find("\r\n");
      std::string first = head.substr(0, line_end);
      // For "GET /ip HTTP/1.1" the spaces are at 3 and 7, so the target is the 3 characters from
      // index 4: "/ip".
      auto sp1 = first.find(' '), sp2 = first.rfind(' ');
      req.method = first.substr(0, sp1);
      req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
      // A request line without headers has no line break in `head`, and the loop below is then
      // skipped.
      std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
      while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
          std::string value = line.substr(colon + 1);
          while (!value.empty() && value.front() == ' ') value.erase(value.begin());
          req.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = e + 2;
      }
      if (SeenRequest::same(req.header("transfer-encoding"), "chunked")) {
        for (;;) {
          std::size_t le = 0;
          // A stream that ends inside the body closes the connection, and the partial request is
          // neither recorded nor handled.
          if (!fill_until(fd, buf, "\r\n", 0, le)) return finish(fd);
          // Chunk sizes are hexadecimal: "a" means 10 bytes of data, and 12 are awaited because a
          // line break follows them.
          std::size_t size = std::stoul(buf.substr(0, le), nullptr, 16);
          buf.erase(0, le + 2);
          if (!fill(fd, buf, size + 2)) return finish(fd);
          req.body += buf.substr(0, size);
          buf.erase(0, size + 2);
          if (size == 0) break;
        }
      } else if (req.has("content-length")) {
        std::size_t size = std::stoul(req.header("content-length"));
        if (!fill(fd, buf, size)) return finish(fd);
        req.body = buf.substr(0, size);
        buf.erase(0, size);
      }
      {
        // Recorded before the handler runs, so a test sees the request while the answer is still
        // held back. The lock is released first, so a stalling handler does not block count() or
        // requests().
        std::lock_guard lock(mutex_);
        seen_.push_back(req);
      }
      handler_(req, conn);
      if (conn.closing()) break;
    }
    finish(fd);
  }

  void finish(int fd) {
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard lock(mutex_);
    // Removing and closing under one lock keeps stop() from shutting down a descriptor number that
    // the system has already given to another socket.
    std::erase(open_fds_, fd);
    ::close(fd);
  }

  Handler handler_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> accepted_{0};
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  std::vector<int> open_fds_;
  // Finished threads stay here until stop() joins them, so the list grows by one for each
  // connection.
  std::vector<std::thread> conn_threads_;
  std::vector<SeenRequest> seen_;
};

}  // namespace kelu::test
