#pragma once
// The request-log commands as the dispatcher calls them (arguments already decoded).

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelu::request_log {

inline constexpr std::uint64_t request_log_default_limit = 100;

// The reply text: a JSON array of the entries, newest first, each written exactly as its line
// of the file. Never fails.
std::string get_request_logs(std::uint64_t limit);
// The file system's text when the deletion failed.
std::optional<std::string> clear_request_logs_cmd();
void set_request_log_user_cmd(std::optional<std::string> user_id,
                              std::optional<std::string> user_label);

}  // namespace kelu::request_log
