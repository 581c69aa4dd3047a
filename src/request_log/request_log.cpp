#include "request_log/request_log.hpp"

#include <mutex>
#include <system_error>

#include "core/store_paths.hpp"
#include "core/utf8.hpp"
#include "platform/files.hpp"
#include "platform/text_case.hpp"
#include "request_log/log_format.hpp"
#include "request_log/user.hpp"

namespace kelu::request_log {

namespace {

std::mutex clock_mutex;
UtcClock& utc_clock() {
  static UtcClock clock;
  return clock;
}

std::chrono::system_clock::time_point now_utc() {
  UtcClock clock;
  {
    std::lock_guard<std::mutex> lock(clock_mutex);
    clock = utc_clock();
  }
  return clock ? clock() : std::chrono::system_clock::now();
}

}  // namespace

std::string upper_case_method(std::string_view method) {
  std::string out;
  out.reserve(method.size());
  std::size_t i = 0;
  while (i < method.size()) {
    const char c = method[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      // ASCII by hand: the same as the Unicode mapping, and free of the locale (a Turkish
      // locale would turn "i" into a dotted capital I).
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      ++i;
      continue;
    }
    // One non-ASCII character at a time through the system's mapping (ß becomes SS here).
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    std::size_t len = core::decode_utf8(method, i, cp, bad);
    if (len != 0) {
      out.append(platform::upper_case_text(method.substr(i, len)));
    } else {
      len = bad;
      out.append(method.substr(i, len));  // left as it is; the writer turns it into U+FFFD
    }
    i += len;
  }
  return out;
}

RequestLogEntry build_request_log_entry(std::string_view method, std::string_view url,
                                        std::uint16_t status, std::string_view statusText,
                                        double timeMs, std::uint64_t sizeBytes, bool useProxy,
                                        std::optional<std::string> clientIp,
                                        std::optional<std::string> error) {
  RequestLogEntry e;
  const RequestLogUser user = current_request_log_user();
  e.userId = user.userId;
  e.userLabel = user.userLabel;
  e.timestampUtc = format_timestamp_utc(now_utc());
  e.method = upper_case_method(method);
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

void append_request_log(const RequestLogEntry& entry) {
  try {
    const std::optional<std::filesystem::path> path = core::request_log_path().get();
    if (!path) return;
    (void)platform::create_parent_folders(*path);
    if (platform::file_size(*path).value_or(0) > requestLogMaxFileBytes) {
      (void)platform::remove_file(*path);  // on failure the line goes into the old file
    }
    std::string line;
    write_request_log_entry_json(entry, line);
    line.push_back('\n');
    (void)platform::append_to_file(*path, line);
  } catch (...) {
    // The log is a convenience: a failed append never affects the send.
  }
}

RequestLogUser current_request_log_user() {
  core::PoisonableMutex::Guard guard = request_log_user_lock().lock();
  if (guard.poisoned()) return {};
  return stored_request_log_user();
}

void set_request_log_user(std::optional<std::string> userId, std::optional<std::string> userLabel) {
  core::PoisonableMutex::Guard guard = request_log_user_lock().lock();
  if (guard.poisoned()) return;
  RequestLogUser& user = stored_request_log_user();
  user.userId = std::move(userId);
  user.userLabel = std::move(userLabel);
}

RequestLogUser& stored_request_log_user() {
  static RequestLogUser user;
  return user;
}

core::PoisonableMutex& request_log_user_lock() {
  static core::PoisonableMutex lock;
  return lock;
}

void set_utc_clock_for_test(UtcClock clock) {
  std::lock_guard<std::mutex> lock(clock_mutex);
  utc_clock() = std::move(clock);
}

}  // namespace kelu::request_log
