#pragma once
// The release-installer download: streamed into the user's Downloads folder through the direct
// client, under a temporary name that is renamed when the body is complete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelu::release {

struct DownloadProgress {
  std::uint64_t loaded = 0;
  std::uint64_t total = 0;
  std::uint8_t percent = 0;
};

// {"loaded":..,"total":..,"percent":..} in this order, without white space.
std::string download_progress_to_json(const DownloadProgress& progress);

// Limits of an installer download: no total limit, but a connect limit and a stall limit.
struct DownloadLimits {
  long connect_timeout_ms = 30000;
  long stall_seconds = 30;
};
DownloadLimits download_limits();
void set_download_limits_for_test(DownloadLimits limits);

// The file name that `dest_path` ends in, made safe for any file system; empty when none is left.
std::string clean_file_name(std::string_view dest_path);

struct DownloadOutcome {
  bool ok = false;
  std::uint64_t bytes = 0;
  std::filesystem::path saved;  // where the file is
  std::string error;
};

// Runs the download; `progress` receives every message, `done` the outcome (engine or task
// thread).
void run_download(const std::string& url, const std::string& dest_path,
                  std::function<void(const DownloadProgress&)> progress,
                  std::function<void(DownloadOutcome)> done);

}  // namespace kelu::release
