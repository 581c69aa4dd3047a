/*
 * Converts log entries to lines of JSON and back. Writing appends the members in a fixed order;
 * reading splits the text into lines and parses each by itself, so an unreadable line is left out
 * without affecting its neighbours. The member table ties the reading side together: a name's
 * position in it is both its bit in the required mask and its case in read_member. The functions
 * share no mutable state.
 */
#include "request_log/log_format.hpp"

#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

#include "core/json_text.hpp"

namespace kelu::request_log {

namespace {

// The order matters: a name that is moved or inserted here also needs its bit in required_members
// and its case in read_member changed. The names have to match those in
// write_request_log_entry_json, or written lines could not be read back.
constexpr std::array<std::string_view, 12> member_names = {
    "timestampUtc", "method",   "url",    "status",    "statusText", "timeMs",
    "sizeBytes",    "clientIp", "userId", "userLabel", "useProxy",   "error"};
// Everything but clientIp (7), userId (8), userLabel (9) and error (11).
constexpr std::uint32_t required_members = 0b0100'0111'1111;

// The lines of the file: split at line feeds; a line that ended with one also loses one carriage
// return before it; text after the last line feed is a line only when it is not empty.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into `text` and are valid only as long as its buffer is.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    // "a\r\nb\r" gives "a" and "b\r": the last piece has no line feed, so it keeps its carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Reads the value of the member at `index` in member_names into its field. False means a wrong
// type or range and makes parse_request_log_line give up the whole line.
bool read_member(core::JsonReader& r, RequestLogEntry& e, std::size_t index) {
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 4: {
      std::optional<std::string> text = r.read_string();
      if (!text) return false;
      std::string& target = index == 0   ? e.timestampUtc
                            : index == 1 ? e.method
                            : index == 2 ? e.url
                                         : e.statusText;
      target = std::move(*text);
      return true;
    }
    case 3: {
      // The limit makes a status of 65536 fail the line; without it the cast below would turn it
      // into 0.
      const auto v = core::read_unsigned(r, std::numeric_limits<std::uint16_t>::max());
      if (!v) return false;
      e.status = static_cast<std::uint16_t>(*v);
      return true;
    }
    case 5: {
      const auto v = core::read_double(r);
      if (!v) return false;
      e.timeMs = *v;
      return true;
    }
    case 6: {
      const auto v = core::read_unsigned(r, std::numeric_limits<std::uint64_t>::max());
      if (!v) return false;
      e.sizeBytes = *v;
      return true;
    }
    case 7: return core::read_optional_text(r, e.clientIp);
    case 8: return core::read_optional_text(r, e.userId);
    case 9: return core::read_optional_text(r, e.userLabel);
    case 10: {
      const auto v = r.read_bool();
      if (!v) return false;
      e.useProxy = *v;
      return true;
    }
    default: return core::read_optional_text(r, e.error);
  }
}

}  // namespace

std::string format_timestamp_utc(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(when.time_since_epoch());
  auto secs = duration_cast<seconds>(since_epoch);
  auto nanos = (since_epoch - secs).count();
  // duration_cast rounds toward zero, so a time before 1970 leaves a negative fraction. Half a
  // second before the epoch gives 0 s and -500000000 ns; borrowing a second makes it -1 s and
  // 500000000 ns, written as 1969-12-31T23:59:59.500+00:00.
  if (nanos < 0) {
    secs -= seconds(1);
    nanos += 1000000000;
  }
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out(buf, static_cast<std::size_t>(n));
  if (nanos != 0) {
    // Tries the coarsest unit first and pads with zeros: 120000000 ns gives ".120", 1000 ns gives
    // ".000001" and 1500 ns needs all nine digits, ".000001500". A whole second gets no fraction
    // at all.
    if (nanos % 1000000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(nanos / 1000000));
    } else if (nanos % 1000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(nanos / 1000));
    } else {
      n = std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(nanos));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  out.append("+00:00");
  return out;
}

// Appends to `out` without clearing it, which lets get_request_logs build its array in a single
// string.
void write_request_log_entry_json(const RequestLogEntry& e, std::string& out) {
  core::JsonObjectWriter o(out);
  core::append_json_string(o.member("timestampUtc"), e.timestampUtc);
  core::append_json_string(o.member("method"), e.method);
  core::append_json_string(o.member("url"), e.url);
  core::append_json_u64(o.member("status"), e.status);
  core::append_json_string(o.member("statusText"), e.statusText);
  core::append_json_double(o.member("timeMs"), e.timeMs);
  core::append_json_u64(o.member("sizeBytes"), e.sizeBytes);
  core::append_json_optional_string(o.member("clientIp"), e.clientIp);
  core::append_json_optional_string(o.member("userId"), e.userId);
  core::append_json_optional_string(o.member("userLabel"), e.userLabel);
  core::append_json_bool(o.member("useProxy"), e.useProxy);
  core::append_json_optional_string(o.member("error"), e.error);
  o.finish();
}

std::optional<RequestLogEntry> parse_request_log_line(std::string_view line) {
  // Checked per line, so that one damaged byte costs only its own line.
  if (!core::is_valid_utf8(line)) return std::nullopt;
  core::JsonReader r(line);
  RequestLogEntry e;
  const bool ok = core::read_json_record(r, member_names, required_members,
                                         [&](std::size_t i) { return read_member(r, e, i); });
  // A complete record is not enough: anything but whitespace after the object, such as a second
  // object, refuses the line.
  if (!ok || !r.at_end()) return std::nullopt;
  return e;
}

std::vector<RequestLogEntry> parse_request_log(std::string_view text) {
  std::vector<RequestLogEntry> entries;
  for (std::string_view line : split_lines(text)) {
    if (std::optional<RequestLogEntry> e = parse_request_log_line(line))
      entries.push_back(std::move(*e));
  }
  return entries;
}

std::vector<RequestLogEntry> newest_request_log_entries(std::string_view text, std::size_t count) {
  std::vector<RequestLogEntry> entries;
  if (count == 0) return entries;
  const std::vector<std::string_view> lines = split_lines(text);
  // Walks back from the end and stops at `count` entries, so older lines are split but not parsed.
  // Unreadable lines do not use up the count: with lines A, damaged, C and a count of 2, the
  // result is C, A.
  for (auto it = lines.rbegin(); it != lines.rend() && entries.size() < count; ++it) {
    if (std::optional<RequestLogEntry> e = parse_request_log_line(*it))
      entries.push_back(std::move(*e));
  }
  return entries;
}

}  // namespace kelu::request_log
