#include "request_log/commands.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_io.hpp"
#include "core/store_paths.hpp"
#include "request_log/log_format.hpp"
#include "request_log/request_log.hpp"
#include "request_log/user.hpp"

namespace kelu::request_log {

nlohmann::json get_request_logs(std::uint64_t limit) {
  nlohmann::json out = nlohmann::json::array();
  try {
    const std::optional<std::filesystem::path> path = core::request_log_path().get();
    if (!path) return out;
    const std::optional<std::string> text = core::read_whole_file(*path);
    if (!text) return out;
    const std::size_t count = static_cast<std::size_t>(std::min(limit, requestLogMaxEntries));
    for (const RequestLogEntry& e : newest_request_log_entries(*text, count)) {
      out.push_back(request_log_entry_to_value(e));
    }
  } catch (...) {
    return nlohmann::json::array();
  }
  return out;
}

std::optional<std::string> clear_request_logs_cmd() {
  const std::optional<std::filesystem::path> path = core::request_log_path().get();
  if (!path) return std::nullopt;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0) return std::nullopt;  // no file: nothing to clear
  // unlink, never a folder removal: a folder at the path is an error, not something to delete.
  if (::unlink(path->c_str()) != 0) return core::os_error_text(errno);
  return std::nullopt;
}

void set_request_log_user_cmd(std::optional<std::string> user_id,
                              std::optional<std::string> user_label) {
  set_request_log_user(std::move(user_id), std::move(user_label));
}

}  // namespace kelu::request_log
