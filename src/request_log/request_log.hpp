#pragma once
// The local request log: one JSON line per logged send in `request_logs.jsonl`. The HTTP engine
// builds an entry after the final result of a send and appends it; nothing on this path ever
// reports a failure to the send.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/poisonable_mutex.hpp"

namespace kelu::request_log {

inline constexpr std::uint64_t requestLogMaxFileBytes = 5242880;  // 5 MiB; a file this size stays
inline constexpr std::uint64_t requestLogMaxEntries = 2000;

// One finished send. Members in the order in which they are written.
struct RequestLogEntry {
  std::string timestampUtc;
  std::string method;
  std::string url;
  std::uint16_t status = 0;
  std::string statusText;
  double timeMs = 0;
  std::uint64_t sizeBytes = 0;
  std::optional<std::string> clientIp;
  std::optional<std::string> userId;
  std::optional<std::string> userLabel;
  bool useProxy = false;
  std::optional<std::string> error;

  bool operator==(const RequestLogEntry&) const = default;
};

// Who is signed in, as the interface last told us. Never saved.
struct RequestLogUser {
  std::optional<std::string> userId;
  std::optional<std::string> userLabel;
};

// Reads the clock and the current user; never fails. `method` is upper-cased (full Unicode
// mapping), everything else is taken over as given.
RequestLogEntry build_request_log_entry(std::string_view method, std::string_view url,
                                        std::uint16_t status, std::string_view statusText,
                                        double timeMs, std::uint64_t sizeBytes, bool useProxy,
                                        std::optional<std::string> clientIp,
                                        std::optional<std::string> error);

// Appends one line (or nothing); swallows every failure. Safe from several threads at once.
void append_request_log(const RequestLogEntry& entry);

// A copy of the current user; both absent when its lock is poisoned.
RequestLogUser current_request_log_user();

// The lock of the process-wide user record (tests poison it).
core::PoisonableMutex& request_log_user_lock();

// The UTC clock used for `timestampUtc`; tests install a fixed one, an empty function restores
// the system clock.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;
void set_utc_clock_for_test(UtcClock clock);

}  // namespace kelu::request_log
