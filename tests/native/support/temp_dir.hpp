#pragma once
// A fresh folder per test under the system's temporary folder, removed afterwards.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "support/portable.hpp"

namespace kelu::test_support {

class TempDir {
 public:
  TempDir() : path_(make_temp_dir("kelu-stores-")) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A fixed modification time far in the past (2001-09-09, after 1970 so that every file system
// and runtime can hold it), so that a later rewrite shows up without any waiting or timing.
inline std::filesystem::file_time_type aged_time() {
  return std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1000000000)));
}

inline void age_file(const std::filesystem::path& path) {
  std::filesystem::last_write_time(path, aged_time());
}

inline bool is_aged(const std::filesystem::path& path) {
  return std::filesystem::last_write_time(path) == aged_time();
}

}  // namespace kelu::test_support
