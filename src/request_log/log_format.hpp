#pragma once
// The text of `request_logs.jsonl`: one compact JSON object per line.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request_log/request_log.hpp"

namespace kelu::request_log {

// RFC 3339 in UTC with "+00:00"; the fraction has 0, 3, 6 or 9 digits, the fewest that are exact.
std::string format_timestamp_utc(std::chrono::system_clock::time_point when);

// The entry as one compact JSON object (no line feed). Always valid UTF-8.
void write_request_log_entry_json(const RequestLogEntry& entry, std::string& out);
// One line to an entry; whitespace may stand around the value.
std::optional<RequestLogEntry> parse_request_log_line(std::string_view line);
// The whole file to its readable entries, in file order.
std::vector<RequestLogEntry> parse_request_log(std::string_view text);
// The newest `count` readable entries, newest first (the same as the tail of parse_request_log,
// reversed, without reading lines that cannot be part of it).
std::vector<RequestLogEntry> newest_request_log_entries(std::string_view text, std::size_t count);

}  // namespace kelu::request_log
