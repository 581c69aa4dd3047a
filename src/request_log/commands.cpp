/*
 * Serves the log commands from the file on disk, looking up its path on each call. Reading parses
 * the newest lines into entries and writes them out again with the formatter that produces the
 * file; setting the user only passes the values on.
 */
#include "request_log/commands.hpp"

#include <algorithm>
#include <filesystem>

#include "core/store_paths.hpp"
#include "platform/files.hpp"
#include "request_log/log_format.hpp"
#include "request_log/request_log.hpp"
#include "request_log/user.hpp"

namespace kelu::request_log {

std::string get_request_logs(std::uint64_t limit) {
  try {
    const std::optional<std::filesystem::path> path = core::request_log_path().get();
    if (!path) return "[]";
    const std::optional<std::string> text = platform::read_whole_file(*path);
    if (!text) return "[]";
    // The limit is clamped while it is still 64 bits wide, before the cast to size_t. A limit of 0
    // yields "[]".
    const std::size_t count = static_cast<std::size_t>(std::min(limit, requestLogMaxEntries));
    std::string out = "[";
    for (const RequestLogEntry& e : newest_request_log_entries(*text, count)) {
      // Only the opening bracket is there before the first entry, so a size above 1 means that a
      // comma is due.
      if (out.size() > 1) out.push_back(',');
      write_request_log_entry_json(e, out);
    }
    out.push_back(']');
    return out;
  } catch (...) {
    return "[]";
  }
}

std::optional<std::string> clear_request_logs_cmd() {
  const std::optional<std::filesystem::path> path = core::request_log_path().get();
  if (!path) return std::nullopt;
  // A folder at the path is an error, not something to delete.
  return platform::remove_file(*path);
}

void set_request_log_user_cmd(std::optional<std::string> user_id,
                              std::optional<std::string> user_label) {
  set_request_log_user(std::move(user_id), std::move(user_label));
}

}  // namespace kelu::request_log
