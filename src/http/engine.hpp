#pragma once
// The transfer engine: one thread drives a libcurl multi handle for every request of the
// process. Callers hand it a prepared transfer and get one completion callback; nothing blocks
// while a request is on the network. A cancel flag is polled every 25 ms until the response
// head has been accepted.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelu::http {

// The per-send cancellation record: set once, never reset.
using CancelFlag = std::atomic<bool>;

inline constexpr int cancel_poll_interval_ms = 25;

// How a client reaches its targets. The connection pool of a client is its own.
struct ClientConfig {
  std::string name;  // for diagnostics
  // nullopt: no explicit rule (libcurl's own environment lookup decides); an empty text: never
  // use a proxy; else the proxy address for every request.
  std::optional<std::string> proxy;
  std::optional<std::string> proxy_username;  // credentials only when a user name is given
  std::string proxy_password;
};

class Client;
using ClientHandle = std::shared_ptr<Client>;
ClientHandle make_client(ClientConfig config);
const ClientConfig& client_config(const Client& client);

// Test and tuning hooks. The total limit is 20 s; tests shorten it.
struct EngineSettings {
  long total_timeout_ms = 20000;
  std::string ca_file;  // extra trust for tests (also used for HTTPS proxies); empty: system
};
EngineSettings engine_settings();
void set_engine_settings(EngineSettings settings);

struct MultipartPart {
  std::string name;
  std::string data;
  std::optional<std::string> file_name;  // set for file parts
  std::optional<std::string> content_type;
};

struct TransferRequest {
  std::string method = "GET";  // the token that goes on the wire
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in order, sent as given
  std::optional<std::string> body;
  std::optional<std::vector<MultipartPart>> multipart;
  std::shared_ptr<CancelFlag> cancel;  // may be null
  bool user_agent = true;              // install the default user agent
  // Limits. A total limit of 0 means none; the download uses connect and stall limits instead.
  long total_timeout_ms = 0;
  long connect_timeout_ms = 0;
  long stall_seconds = 0;
  // Extra rule for redirect targets (the download refuses a step down to plain http).
  std::function<bool(const std::string& url)> redirect_allowed;
  // The timer of the attempt; the head time is measured from here.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

struct ResponseHead {
  std::uint16_t status = 0;
  std::vector<std::pair<std::string, std::string>> lines;  // raw names and values, in order
  double time_ms = 0;
  std::optional<std::uint64_t> content_length;  // known exact body size
};

struct TransferResult {
  enum class Kind { response, cancelled, send_error, body_error, stopped, part_error };
  Kind kind = Kind::send_error;
  std::string error;  // the client's description for the two error kinds
  ResponseHead head;
  std::string body;  // empty when the body was streamed
  std::uint64_t body_bytes = 0;
};

// Streaming instead of buffering: `on_head` may refuse the response (the transfer then ends as
// `stopped`), `on_data` may refuse a chunk (the transfer ends as a body error with `error`
// set by the sink). Both run on the engine thread and must be quick.
struct StreamSink {
  std::function<bool(const ResponseHead&)> on_head;
  std::function<bool(const char*, std::size_t, std::string& error)> on_data;
};

using TransferDone = std::function<void(TransferResult)>;

// Starts a transfer; `done` runs exactly once: on the engine thread, or at once on the calling
// thread when the request cannot be built or the engine has stopped.
void start_transfer(ClientHandle client, TransferRequest request, TransferDone done,
                    std::optional<StreamSink> sink = std::nullopt);

// Makes the engine look at its cancel flags now instead of at the next poll.
void wake_engine();

// Shut-down: ends every transfer with a send error (their completions run before it returns)
// and joins the engine thread; later transfers fail at once. Idempotent.
void stop_engine();

// Threads the engine owns (one); for the benchmark's report.
int engine_thread_count();

}  // namespace kelu::http
