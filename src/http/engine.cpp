/*
 * Runs HTTP transfers on one background thread that drives a libcurl multi handle. start_transfer
 * checks the request, builds a Transfer and queues it; the engine loop picks it up, configure_hop
 * sets libcurl's options, and on_header and on_body collect or stream the response. complete then
 * turns the outcome into one TransferResult, or follows a redirect by reconfiguring the same
 * handle for another hop. The queue, the settings and the pool of easy handles each have a mutex,
 * while the list of active transfers belongs to the engine thread alone. Completions run on that
 * thread, except for failures found before a transfer is queued, which are reported on the calling
 * thread.
 */
#include "http/engine.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "http/text.hpp"
#include "http/url.hpp"

namespace kelu::http {

// Proxy settings plus a libcurl share, so transfers of one client reuse each other's connections,
// DNS answers and TLS sessions. Each Transfer holds a ClientHandle, which keeps the share alive
// while an easy handle is attached to it.
class Client {
 public:
  explicit Client(ClientConfig c) : config(std::move(c)), share(curl_share_init()) {
    if (share != nullptr) {
      // Only the engine thread touches the share, so it needs no lock functions.
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
  }
  // libcurl refuses to free a share that is still in use. finish() therefore detaches the easy
  // handle through give_easy before it deletes the Transfer, whose ClientHandle may be the last
  // one.
  ~Client() {
    if (share != nullptr) curl_share_cleanup(share);
  }
  // The share has a single owner; a copy would free it twice.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  ClientConfig config;
  // Null if libcurl could not create it; configure_hop then leaves the option out and transfers
  // run without sharing.
  CURLSH* share;
};

namespace {

// Guards settings_cell(). configure_hop takes a copy under it for each hop, so new settings also
// apply to the next redirect of a running transfer.
std::mutex settings_mutex;
EngineSettings& settings_cell() {
  static EngineSettings s;
  return s;
}

// The counter is raised before it is compared, so ten redirects are followed and the eleventh
// fails.
constexpr int max_redirects = 10;
constexpr const char* stopped_text = "the HTTP engine has stopped";
constexpr std::string_view desktop_user_agent = "Kelu-Desktop/1.0";

// One request across all its redirect hops. libcurl holds raw pointers to it and to its buffers,
// so it lives on the heap and must not move. start_transfer owns it until submit succeeds; after
// that the engine does, and finish() deletes it.
struct Transfer {
  ClientHandle client;
  TransferRequest req;
  TransferDone done;
  std::optional<StreamSink> sink;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  curl_mime* mime = nullptr;
  // Position in Engine::active_, which lets detach remove the transfer without a search.
  // Meaningful only while it is listed there.
  std::size_t active_index = 0;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::chrono::steady_clock::time_point deadline{};

  // Parse state of the current hop.
  std::uint16_t status = 0;
  // Header lines of the head being read, cleared at each status line so that those of an interim
  // 1xx answer do not mix with the final ones.
  std::vector<std::pair<std::string, std::string>> lines;
  bool intermediate = false;
  // Set once the final head is in. From then on header lines count as trailers, body bytes are
  // kept, the cancel watcher leaves the transfer alone, and a failure is a body_error instead of a
  // send_error.
  bool head_final = false;
  // This flag, stopped and sink_failed record why a callback returned 0. libcurl reports all three
  // cases as the same kind of write failure, so complete() looks at the flags before the code.
  bool cancelled = false;
  bool stopped = false;
  bool sink_failed = false;
  std::string sink_error;
  int redirects = 0;

  ResponseHead head;
  std::string body;
  // Counts streamed bytes too, which never reach body.
  std::uint64_t bytes = 0;

  // The easy handle goes first because it refers to the form and the header list. It is still set
  // here only for transfers that never reached the engine; finish() returns it to the pool and
  // clears the pointer beforehand.
  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (mime != nullptr) curl_mime_free(mime);
    if (header_list != nullptr) curl_slist_free_all(header_list);
  }
};

// Easy handles are kept for reuse: a fresh one allocates its buffers anew on every request.
std::mutex easy_pool_mutex;
std::vector<CURL*>& easy_pool() {
  static auto* pool = new std::vector<CURL*>();  // outlives static destruction, like the engine
  return *pool;
}
constexpr std::size_t easy_pool_limit = 64;

// Runs on the caller's thread, hence the pool's mutex. The result is null only when the pool is
// empty and libcurl cannot create a handle.
CURL* take_easy() {
  {
    std::lock_guard lock(easy_pool_mutex);
    auto& pool = easy_pool();
    if (!pool.empty()) {
      CURL* e = pool.back();
      pool.pop_back();
      return e;
    }
  }
  return curl_easy_init();
}

// Engine thread only: the handle may still be attached to a client's share.
void give_easy(CURL* e) {
  curl_easy_reset(e);
  // curl_easy_reset keeps the share attached, so it has to be removed separately. Otherwise a
  // pooled handle would hold on to a client that may be destroyed.
  curl_easy_setopt(e, CURLOPT_SHARE, nullptr);
  {
    std::lock_guard lock(easy_pool_mutex);
    if (easy_pool().size() < easy_pool_limit) {
      easy_pool().push_back(e);
      return;
    }
  }
  curl_easy_cleanup(e);
}

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // strchr also matches the terminating zero of the list, so a NUL byte needs its own test.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

// Why a header cannot be sent, or an empty text.
std::string header_problem(const std::string& name, const std::string& value) {
  if (name.empty()) return "invalid HTTP header name: empty";
  for (unsigned char c : name) {
    if (!is_token_char(c)) {
      // The name is quoted in the error only when all of it is printable ASCII: "X Y" is shown, a
      // name with control bytes is not.
      bool printable = true;
      for (unsigned char d : name) printable = printable && d >= 0x20 && d < 0x7F;
      return printable ? "invalid HTTP header name: " + name : "invalid HTTP header name";
    }
  }
  for (unsigned char c : value) {
    // A line break inside a value would end the header and let the rest pass as a further header
    // line.
    if (c == '\r' || c == '\n')
      return "invalid HTTP header value for " + name + ": contains CR or LF";
    // Tab is allowed, and so are bytes from 0x80 up, which lets UTF-8 values through.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return "invalid HTTP header value for " + name;
  }
  return {};
}

bool has_header(const std::vector<std::pair<std::string, std::string>>& headers,
                std::string_view name) {
  for (const auto& h : headers) {
    if (iequals_ascii(h.first, name)) return true;
  }
  return false;
}

// Characters that libcurl refuses or sends raw, percent-encoded the way a browser would.
std::string encode_url(std::string_view url) {
  static const char* hex = "0123456789ABCDEF";
  // Only past the authority: the host is libcurl's to convert (international names included).
  std::size_t from = 0;
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    from = url.find_first_of("/?#", scheme_end + 3);
    if (from == std::string_view::npos) return std::string(url);
  }
  std::string out(url.substr(0, from));
  out.reserve(url.size());
  for (unsigned char c : url.substr(from)) {
    // A percent sign is not in this set, so sequences that are already encoded are not encoded
    // twice. Other bytes are encoded one by one: C3 A9 becomes %C3%A9.
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>') {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return std::string(s);
}

// Other 3xx codes, such as 300 and 304, are delivered to the caller as ordinary responses.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Gives no length when Transfer-Encoding is present, since the body is then framed differently, or
// when a value is empty or has a non-digit, as in "12a". If the header is repeated with valid
// values, the last one counts.
std::optional<std::uint64_t> content_length_of(
    const std::vector<std::pair<std::string, std::string>>& lines) {
  std::optional<std::uint64_t> length;
  for (const auto& [name, value] : lines) {
    if (iequals_ascii(name, "transfer-encoding")) return std::nullopt;
    if (iequals_ascii(name, "content-length")) {
      if (value.empty()) return std::nullopt;
      std::uint64_t v = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
      }
      length = v;
    }
  }
  return length;
}

// libcurl calls this once per complete header line, including the status line and the blank line
// that ends a head. Returning anything but len aborts the transfer.
size_t on_header(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * count;
  std::string_view line(buffer, len);
  if (t->head_final) return len;  // trailers
  if (line.substr(0, 5) == "HTTP/") {
    t->status = 0;
    t->lines.clear();
    t->intermediate = false;
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      std::uint16_t code = 0;
      // Reads at most three digits after the first space: "HTTP/1.1 404 Not Found" gives 4, 40,
      // then 404. With no digits the status stays 0 and the head is later skipped like an
      // informational one.
      for (std::size_t i = sp + 1; i < line.size() && i < sp + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') break;
        code = static_cast<std::uint16_t>(code * 10 + (line[i] - '0'));
      }
      t->status = code;
    }
    return len;
  }
  std::string_view content = line;
  while (!content.empty() && (content.back() == '\r' || content.back() == '\n'))
    content.remove_suffix(1);
  if (!content.empty()) {
    if (content.front() == ' ' || content.front() == '\t') return len;  // obsolete folding
    auto colon = content.find(':');
    if (colon == std::string_view::npos) return len;
    std::string_view name = content.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    t->lines.emplace_back(std::string(name), trim_ows(content.substr(colon + 1)));
    return len;
  }
  // End of one head.
  if (t->status < 200) return len;  // informational
  // A redirect status without a Location header leads nowhere, so it falls through and counts as
  // the final response.
  if (is_redirect(t->status) && has_header(t->lines, "location")) {
    t->intermediate = true;
    return len;
  }
  // Measured from req.started, so time in the queue and earlier redirect hops are included. An
  // elapsed 1.25 s splits into 1 s and 250000000 ns and gives 1250.0 ms.
  auto elapsed = std::chrono::steady_clock::now() - t->req.started;
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
  t->head.time_ms =
      (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
  t->head.status = t->status;
  t->head.lines = std::move(t->lines);
  t->head.content_length = content_length_of(t->head.lines);
  // Last look at the cancel flag: once head_final is set, neither this callback nor watch_cancels
  // reads it again.
  if (t->req.cancel && t->req.cancel->load()) {
    t->cancelled = true;
    return 0;
  }
  t->head_final = true;
  if (!t->sink && t->head.content_length) {
    // One allocation for a body of known size (bounded, in case the length is a lie).
    t->body.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(*t->head.content_length, 256u << 20)));
  }
  if (t->sink && t->sink->on_head) {
    // Starts as false so that an exception counts as a refusal. It must be caught here because it
    // may not unwind through libcurl's C code.
    bool go_on = false;
    try {
      go_on = t->sink->on_head(t->head);
    } catch (...) {
    }
    if (!go_on) {
      t->stopped = true;
      return 0;
    }
  }
  return len;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t len = size * count;
  // Reporting the bytes as consumed lets the hop end normally, so that complete() can follow the
  // redirect.
  if (!t->head_final) return len;  // the body of a redirect
  t->bytes += len;
  // With a sink that takes data, the body stays empty and memory use does not grow with the
  // download.
  if (t->sink && t->sink->on_data) {
    bool go_on = false;
    try {
      go_on = t->sink->on_data(data, len, t->sink_error);
    } catch (...) {
      t->sink_error = "the download sink failed";
    }
    if (!go_on) {
      t->sink_failed = true;
      return 0;
    }
    return len;
  }
  t->body.append(data, len);
  return len;
}

// Sets every option of the current hop; runs on the engine thread (the share is used there).
bool configure_hop(Transfer* t, std::string& error) {
  CURL* e = t->easy;
  // Clears what the previous hop set, such as a POST body that must not be sent again after a
  // redirect to GET. Live connections survive the reset.
  curl_easy_reset(e);
  const ClientConfig& cfg = t->client->config;
  EngineSettings settings;
  {
    std::lock_guard lock(settings_mutex);
    settings = settings_cell();
  }
  t->errbuf[0] = 0;
  t->status = 0;
  t->lines.clear();
  t->intermediate = false;

  curl_easy_setopt(e, CURLOPT_PRIVATE, t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (t->client->share != nullptr) curl_easy_setopt(e, CURLOPT_SHARE, t->client->share);
  curl_easy_setopt(e, CURLOPT_URL, t->req.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are followed here, by our rules
  // The body is passed on exactly as received, so it still matches its Content-Encoding and
  // Content-Length headers.
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // Without this, a proxy's answer to CONNECT would reach on_header and be taken for the server's
  // response head.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
  if (t->req.user_agent) curl_easy_setopt(e, CURLOPT_USERAGENT, desktop_user_agent.data());
  if (!settings.ca_file.empty()) {
    curl_easy_setopt(e, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, settings.ca_file.c_str());
  }
  // With no proxy configured the option stays unset and libcurl consults its environment
  // variables. A configured but empty address turns proxies off, including those from the
  // environment.
  if (cfg.proxy) {
    curl_easy_setopt(e, CURLOPT_PROXY, cfg.proxy->c_str());
    if (!cfg.proxy->empty()) curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (cfg.proxy_username) {
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, cfg.proxy_username->c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, cfg.proxy_password.c_str());
    }
  }
  if (t->req.total_timeout_ms > 0) {
    // All hops share one time budget: with a limit of 30000 ms and 12000 ms already used, the next
    // hop gets 18000 ms. Zero must not reach libcurl, where it means no limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    t->deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      error =
          "Operation timed out after " + std::to_string(t->req.total_timeout_ms) + " milliseconds";
      return false;
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  }
  if (t->req.connect_timeout_ms > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->req.connect_timeout_ms);
  if (t->req.stall_seconds > 0) {
    // Together these two options abort the hop when the average speed stays below 1 byte per
    // second for stall_seconds.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t->req.stall_seconds);
  }

  // Headers: the caller's, in order, with libcurl's own additions switched off where they
  // would change what is sent.
  if (t->header_list != nullptr) {
    // The list is rebuilt on each hop because a redirect may have removed headers. The reset above
    // has already made the handle forget the old list.
    curl_slist_free_all(t->header_list);
    t->header_list = nullptr;
  }
  auto add = [&](const std::string& line) {
    t->header_list = curl_slist_append(t->header_list, line.c_str());
  };
  for (const auto& [name, value] : t->req.headers) {
    // libcurl reads "Name:" with nothing after it as an order to remove the header; "Name;" is its
    // form for sending one with an empty value.
    if (value.empty()) {
      add(name + ";");
    } else {
      add(std::string(name).append(": ").append(value));
    }
  }
  // Stops libcurl from adding "Expect: 100-continue" to larger uploads and waiting for the
  // server's go-ahead.
  if (!has_header(t->req.headers, "expect")) add("Expect:");
  const std::string& m = t->req.method;
  bool has_body = t->req.body.has_value() && !t->req.body->empty();
  // libcurl would otherwise label a POST body as form data. A multipart request is left alone
  // because libcurl must add the type with its boundary.
  if (!t->req.multipart && !has_header(t->req.headers, "content-type")) add("Content-Type:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);

  // NOBODY also tells libcurl not to wait for a body, which a custom request name alone would not
  // do.
  if (m == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (t->req.multipart) {
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
  } else if (has_body || m == "POST" || m == "PUT" || m == "PATCH") {
    const char* data = has_body ? t->req.body->data() : "";
    // The explicit size allows zero bytes inside the body. libcurl does not copy the data, so
    // req.body must stay unchanged until the hop is over.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(has_body ? t->req.body->size() : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, data);
    // POSTFIELDS implies POST, so any other method, even a GET with a body, has to be named
    // explicitly.
    if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
  } else if (m != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
  }
  return true;
}

// The error buffer usually has more detail, such as the host concerned; the general text for the
// code is the fallback.
std::string describe(Transfer* t, CURLcode code) {
  if (t->errbuf[0] != 0) return t->errbuf;
  return curl_easy_strerror(code);
}

// Owns the multi handle and its thread. Other threads may only queue transfers, wake the loop or
// stop it; curl_multi_wakeup is the one multi call libcurl allows from any thread.
class Engine {
 public:
  Engine() {
    // Global setup has to come before any other libcurl call, and the thread starts last because
    // loop() uses multi_ at once.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { loop(); });
  }

  void wake() { curl_multi_wakeup(multi_); }

  // False once the engine is stopping: the caller then finishes the transfer itself.
  bool submit(Transfer* t) {
    {
      std::lock_guard lock(mutex_);
      // Tested under the same lock that stop() holds when it sets the flag, so nothing is queued
      // after stopping has begun.
      if (stopping_.load()) return false;
      pending_.push_back(t);
    }
    curl_multi_wakeup(multi_);
    return true;
  }

  // Ends every transfer as stopped (completions run on the engine thread) and joins it.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      // Only the first call goes on to join the thread; later calls return at once without
      // waiting.
      if (stopping_.exchange(true)) return;
    }
    curl_multi_wakeup(multi_);
    // A completion may call stop() on the engine thread itself, which cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  void loop() {
    std::vector<Transfer*> incoming;
    // The generator below needs a seed other than zero, since shifts and xors of zero stay zero.
    // Its lowest bit decides the order in each round.
    std::uint32_t rng = 0x9E3779B9u;
    for (;;) {
      {
        // Taking the whole queue in one swap keeps the lock short, and begin() can then run
        // without it.
        std::lock_guard lock(mutex_);
        incoming.swap(pending_);
      }
      if (stopping_.load()) break;
      for (Transfer* t : incoming) begin(t);
      incoming.clear();
      int running = 0;
      curl_multi_perform(multi_, &running);
      // Neither the cancel watcher nor the transfers have priority.
      rng ^= rng << 13;
      rng ^= rng >> 17;
      rng ^= rng << 5;
      bool watch_first = (rng & 1) != 0;
      if (watch_first) watch_cancels();
      drain();
      if (!watch_first) watch_cancels();
      // Returns on socket activity, on a wake-up or after the interval, so cancel flags are
      // noticed even if nobody wakes the engine.
      curl_multi_poll(multi_, nullptr, 0, cancel_poll_interval_ms, nullptr);
    }
    // Stopping: nothing is submitted any more (submit refuses under the lock that emptied
    // pending_ last), so these are all the transfers there are.
    for (Transfer* t : incoming)
      finish_error(t, TransferResult::Kind::send_error, stopped_text, false);
    while (!active_.empty()) {
      finish_error(active_.back(), TransferResult::Kind::send_error, stopped_text, true);
    }
  }

  void begin(Transfer* t) {
    std::string error;
    // Fails when the total time ran out while the transfer was queued. It is not in the multi or
    // in active_ yet, hence false for in_multi.
    if (!configure_hop(t, error)) {
      finish_error(t, TransferResult::Kind::send_error, error, false);
      return;
    }
    t->active_index = active_.size();
    active_.push_back(t);
    curl_multi_add_handle(multi_, t->easy);
  }

  void detach(Transfer* t, bool in_multi) {
    if (in_multi) {
      curl_multi_remove_handle(multi_, t->easy);
      // Fills the gap with the last entry: removing A from [A, B, C] leaves [C, B], with C now at
      // index 0. If t is itself the last, it overwrites itself and is then popped.
      Transfer* last = active_.back();
      active_[t->active_index] = last;
      last->active_index = t->active_index;
      active_.pop_back();
    }
  }

  // The only place where the engine frees a transfer. The completion is moved out and everything
  // else released before it is called, so it may start a new transfer right away; that one only
  // joins the queue and does not disturb active_.
  void finish(Transfer* t, TransferResult result, bool in_multi) {
    detach(t, in_multi);
    if (t->mime != nullptr) {
      curl_mime_free(t->mime);
      t->mime = nullptr;
    }
    give_easy(t->easy);
    t->easy = nullptr;
    TransferDone done = std::move(t->done);
    delete t;
    try {
      done(std::move(result));
    } catch (...) {
      // A completion must answer its own failures; the engine thread never stops for one.
    }
  }

  void finish_error(Transfer* t, TransferResult::Kind kind, std::string error, bool in_multi) {
    TransferResult r;
    r.kind = kind;
    r.error = std::move(error);
    // By then the response had started, so the caller gets its status and headers along with the
    // error.
    if (kind == TransferResult::Kind::body_error) r.head = std::move(t->head);
    finish(t, std::move(r), in_multi);
  }

  void watch_cancels() {
    for (std::size_t i = 0; i < active_.size();) {
      Transfer* t = active_[i];
      if (!t->head_final && t->req.cancel && t->req.cancel->load()) {
        TransferResult r;
        r.kind = TransferResult::Kind::cancelled;
        finish(t, std::move(r), true);  // swaps another transfer into slot i
        continue;
      }
      ++i;
    }
  }

  void drain() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      // Copied now because removing the handle from the multi, which complete() does, invalidates
      // msg.
      CURLcode code = msg->data.result;
      complete(t, code);
    }
  }

  // The order of the tests matters: aborts requested by our callbacks come first, then libcurl's
  // own errors, then a finished response, and last a redirect.
  void complete(Transfer* t, CURLcode code) {
    using Kind = TransferResult::Kind;
    if (t->cancelled) return finish_error(t, Kind::cancelled, {}, true);
    if (t->stopped) {
      TransferResult r;
      r.kind = Kind::stopped;
      r.head = std::move(t->head);
      return finish(t, std::move(r), true);
    }
    if (t->sink_failed) return finish_error(t, Kind::body_error, t->sink_error, true);
    if (code != CURLE_OK) {
      return finish_error(t, t->head_final ? Kind::body_error : Kind::send_error, describe(t, code),
                          true);
    }
    if (t->head_final) {
      TransferResult r;
      r.kind = Kind::response;
      r.head = std::move(t->head);
      r.body = std::move(t->body);
      r.body_bytes = t->bytes;
      return finish(t, std::move(r), true);
    }
    if (!t->intermediate)
      return finish_error(t, Kind::send_error, "no response head received", true);
    follow_redirect(t);
  }

  void follow_redirect(Transfer* t) {
    using Kind = TransferResult::Kind;
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (location == nullptr)
      return finish_error(t, Kind::send_error, "invalid redirect location", true);
    std::string next = location;
    if (++t->redirects > max_redirects) {
      return finish_error(t, Kind::send_error,
                          "too many redirects (" + std::to_string(max_redirects) + ")", true);
    }
    auto before = parse_url(t->req.url);
    auto after = parse_url(next);
    const auto* a = std::get_if<UrlParts>(&before);
    const auto* b = std::get_if<UrlParts>(&after);
    if (b == nullptr || (b->scheme != "http" && b->scheme != "https") ||
        (t->req.redirect_allowed && !t->req.redirect_allowed(next))) {
      return finish_error(t, Kind::send_error, "redirect to an unsupported address: " + next, true);
    }
    // Scheme, host and port must all match, so going from http to https on one host is already a
    // change of origin. If the current address cannot be parsed, the origins count as different.
    bool same_origin =
        a != nullptr && a->scheme == b->scheme && a->host == b->host && a->port == b->port;
    auto drop = [&](std::initializer_list<std::string_view> names) {
      std::erase_if(t->req.headers, [&](const auto& h) {
        for (auto n : names) {
          if (iequals_ascii(h.first, n)) return true;
        }
        return false;
      });
    };
    // Credentials meant for one origin must not reach another. They are erased from the request
    // itself, so they do not return if a later hop leads back to the first origin.
    if (!same_origin) drop({"authorization", "cookie", "proxy-authorization", "www-authenticate"});
    std::uint16_t status = t->status;
    // A PUT answered with 302 continues as a GET without a body, while HEAD stays HEAD. 307 and
    // 308 skip this block and send the same method, body or form again.
    if (status == 301 || status == 302 || status == 303) {
      if (t->req.method != "GET" && t->req.method != "HEAD") t->req.method = "GET";
      t->req.body.reset();
      t->req.multipart.reset();
      if (t->mime != nullptr) {
        curl_mime_free(t->mime);
        t->mime = nullptr;
      }
      drop({"content-type", "content-length", "transfer-encoding", "content-encoding"});
    }
    t->req.url = next;
    // libcurl restarts a finished handle only after it has been removed and added again. The
    // transfer keeps its place in active_ meanwhile.
    curl_multi_remove_handle(multi_, t->easy);
    std::string error;
    if (!configure_hop(t, error)) {
      // Not in the multi any more, but still listed as active.
      Transfer* last = active_.back();
      active_[t->active_index] = last;
      last->active_index = t->active_index;
      active_.pop_back();
      return finish_error(t, Kind::send_error, error, false);
    }
    curl_multi_add_handle(multi_, t->easy);
  }

  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Transfer*> pending_;
  std::vector<Transfer*> active_;
};

// Lets stop_engine() see whether an engine exists without creating one just to stop it.
std::atomic<Engine*> the_engine{nullptr};

Engine& engine() {
  // Never destroyed: stop_engine() ends its thread, and code that never stops it (tools, tests)
  // leaves the thread to the process end.
  static Engine* e = [] {
    auto* created = new Engine();
    the_engine.store(created);
    return created;
  }();
  return *e;
}

}  // namespace

ClientHandle make_client(ClientConfig config) {
  engine();  // libcurl is initialised before the first handle
  return std::make_shared<Client>(std::move(config));
}

// The reference is valid only as long as the client is.
const ClientConfig& client_config(const Client& client) { return client.config; }

EngineSettings engine_settings() {
  std::lock_guard lock(settings_mutex);
  return settings_cell();
}

void set_engine_settings(EngineSettings settings) {
  std::lock_guard lock(settings_mutex);
  settings_cell() = std::move(settings);
}

int engine_thread_count() { return 1; }

void wake_engine() { engine().wake(); }

void stop_engine() {
  if (Engine* e = the_engine.load()) e->stop();
}

// Ownership of the callbacks passes to the engine on success, and done may then run on its thread
// even before this call returns. On an early failure done runs inside this call, so the caller
// must not hold a lock that done needs.
void start_transfer(ClientHandle client, TransferRequest request, TransferDone done,
                    std::optional<StreamSink> sink) {
  Engine& eng = engine();
  // Uses done by reference, so it may be called only until done is moved into the transfer below.
  auto fail = [&](TransferResult::Kind kind, std::string error) {
    TransferResult r;
    r.kind = kind;
    r.error = std::move(error);
    done(std::move(r));
  };
  auto parsed = parse_url(request.url);
  if (const auto* err = std::get_if<std::string>(&parsed)) {
    return fail(TransferResult::Kind::send_error, "invalid URL: " + *err);
  }
  const auto& parts = std::get<UrlParts>(parsed);
  if (parts.scheme != "http" && parts.scheme != "https") {
    return fail(TransferResult::Kind::send_error,
                "URL scheme is not allowed: " + parts.scheme + " (only http and https are)");
  }
  for (const auto& [name, value] : request.headers) {
    std::string problem = header_problem(name, value);
    if (!problem.empty()) return fail(TransferResult::Kind::send_error, problem);
  }
  auto t = std::make_unique<Transfer>();
  t->easy = take_easy();
  if (t->easy == nullptr)
    return fail(TransferResult::Kind::send_error, "could not create a transfer");
  t->client = std::move(client);
  t->req = std::move(request);
  t->req.url = encode_url(t->req.url);
  t->sink = std::move(sink);
  if (t->req.total_timeout_ms > 0) {
    // Counted from the caller's start time, not from now, so waiting in the queue uses up part of
    // the limit.
    t->deadline = t->req.started + std::chrono::milliseconds(t->req.total_timeout_ms);
  }
  if (t->req.multipart) {
    t->mime = curl_mime_init(t->easy);
    for (const auto& part : *t->req.multipart) {
      curl_mimepart* p = curl_mime_addpart(t->mime);
      // A failed step skips the remaining ones and its code reaches the check below. A part with a
      // file name reports part_error, which lets the caller tell a bad file from a general send
      // failure.
      CURLcode rc = p == nullptr ? CURLE_OUT_OF_MEMORY : CURLE_OK;
      if (rc == CURLE_OK) rc = curl_mime_name(p, part.name.c_str());
      if (rc == CURLE_OK) rc = curl_mime_data(p, part.data.data(), part.data.size());
      if (rc == CURLE_OK && part.file_name) rc = curl_mime_filename(p, part.file_name->c_str());
      if (rc == CURLE_OK && part.content_type) rc = curl_mime_type(p, part.content_type->c_str());
      if (rc != CURLE_OK) {
        return fail(
            part.file_name ? TransferResult::Kind::part_error : TransferResult::Kind::send_error,
            curl_easy_strerror(rc));
      }
    }
    // The bytes are copied into the form; free ours early.
    for (auto& part : *t->req.multipart) std::string().swap(part.data);
  }
  t->done = std::move(done);
  // Once submit returns true the engine may already have finished and deleted the transfer, so raw
  // must not be touched. On false it still belongs to this function.
  Transfer* raw = t.release();
  if (!eng.submit(raw)) {
    // The engine is stopping: the completion runs here, like other early failures.
    TransferDone finish = std::move(raw->done);
    delete raw;
    TransferResult r;
    r.kind = TransferResult::Kind::send_error;
    r.error = stopped_text;
    finish(std::move(r));
  }
}

}  // namespace kelu::http
