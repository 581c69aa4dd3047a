/*
 * Holds each store path in a mutex-guarded cell that is filled once; get() returns a copy, so
 * callers keep their value after the lock is released.
 */
#include "core/store_paths.hpp"

namespace kelu::core {

bool PathCell::set(std::filesystem::path value) {
  std::lock_guard lock(mutex_);
  if (value_) return false;
  value_ = std::move(value);
  return true;
}

std::optional<std::filesystem::path> PathCell::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void PathCell::reset_for_test() {
  std::lock_guard lock(mutex_);
  value_.reset();
}

PathCell& request_log_path() {
  static PathCell cell;
  return cell;
}

PathCell& response_display_store_path() {
  static PathCell cell;
  return cell;
}

}  // namespace kelu::core
