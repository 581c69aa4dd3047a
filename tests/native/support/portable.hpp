#pragma once
// The few system calls the tests need, in a form that builds on Linux and on Windows.

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace kelu::test_support {

inline void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unset_env(const std::string& name) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), "");  // an empty value removes the variable there
#else
  ::unsetenv(name.c_str());
#endif
}

// A new, empty folder under the temporary folder whose name starts with `prefix`; empty when
// none could be made.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, ec)) return candidate;
  }
  return {};
}

}  // namespace kelu::test_support
