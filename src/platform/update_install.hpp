#pragma once
// Installing a verified update package. Here the package is the new executable: it is written
// beside the installed one and renamed over it in one step, so a failure leaves the old one
// whole. On Windows the package is the release's NSIS installer, started in passive mode; the
// program then ends with exit code 0 and the installer takes over.

#include <filesystem>
#include <optional>
#include <string>

namespace kelu::platform {

// The path of the running executable; nullopt when it cannot be found.
std::optional<std::filesystem::path> running_executable();

// The manifest key of this platform, e.g. "linux-x86_64".
std::string update_platform_key();

// nullopt on success, else the reason. `target` empty: the running executable.
std::optional<std::string> install_update_package(const std::string& bytes, const std::filesystem::path& target);

}  // namespace kelu::platform
