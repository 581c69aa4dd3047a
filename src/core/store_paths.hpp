#pragma once
// The paths of the two native store files: filled once by the setup step, then read-only.

#include <filesystem>
#include <mutex>
#include <optional>

namespace kelu::core {

class PathCell {
 public:
  // The first value wins; later calls leave it. Returns whether this call filled the cell.
  bool set(std::filesystem::path value);
  std::optional<std::filesystem::path> get() const;
  // For tests only: empty the cell again.
  void reset_for_test();

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> value_;
};

PathCell& request_log_path();
PathCell& response_display_store_path();

}  // namespace kelu::core
