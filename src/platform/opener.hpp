#pragma once
// Hands addresses and files to the system's default handlers. Never through a shell string.

#include <filesystem>
#include <string>

namespace kelu::platform {

// Each returns an empty string on success, else an error text.
std::string open_url(const std::string& url);
std::string open_path(const std::filesystem::path& path);
std::string reveal_in_file_manager(const std::filesystem::path& path);

}  // namespace kelu::platform
