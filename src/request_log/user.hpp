#pragma once
// The process-wide `request_log_user` behind `request_log_user_lock()`.

#include <optional>
#include <string>
#include <string_view>

#include "request_log/request_log.hpp"

namespace kelu::request_log {

// The stored pair itself; only touch it while holding request_log_user_lock().
RequestLogUser& stored_request_log_user();
// Replaces both values at once; keeps the old ones when the lock is poisoned.
void set_request_log_user(std::optional<std::string> userId, std::optional<std::string> userLabel);

// Full Unicode upper-casing, independent of the locale.
std::string upper_case_method(std::string_view method);

}  // namespace kelu::request_log
