#include "request_log/request_log.hpp"

namespace kelu::request_log {

RequestLogEntry build_request_log_entry(std::string_view method, std::string_view url,
                                        std::uint16_t status, std::string_view statusText,
                                        double timeMs, std::uint64_t sizeBytes, bool useProxy,
                                        std::optional<std::string> clientIp,
                                        std::optional<std::string> error) {
  RequestLogEntry e;
  e.method = std::string(method);
  e.url = std::string(url);
  e.status = status;
  e.statusText = std::string(statusText);
  e.timeMs = timeMs;
  e.sizeBytes = sizeBytes;
  e.useProxy = useProxy;
  e.clientIp = std::move(clientIp);
  e.error = std::move(error);
  return e;
}

void append_request_log(const RequestLogEntry&) {}

RequestLogUser current_request_log_user() { return {}; }

app::PoisonableMutex& request_log_user_lock() {
  static app::PoisonableMutex lock;
  return lock;
}

void set_utc_clock_for_test(UtcClock) {}

}  // namespace kelu::request_log
