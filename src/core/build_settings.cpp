/*
 * Keeps one process-wide set of build settings behind a mutex; readers get their own copy, which a
 * later set does not change.
 */
#include "core/build_settings.hpp"

#include <mutex>

namespace kelu::core {
namespace {
std::mutex settings_mutex;
BuildSettings& cell() {
  static BuildSettings settings;
  return settings;
}
}  // namespace

BuildSettings build_settings() {
  std::lock_guard lock(settings_mutex);
  return cell();
}

void set_build_settings(BuildSettings settings) {
  std::lock_guard lock(settings_mutex);
  cell() = std::move(settings);
}

}  // namespace kelu::core
