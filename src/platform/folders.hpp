#pragma once
// The user's well-known folders. On Windows these are the known folders; here the XDG ones.

#include <filesystem>
#include <optional>

namespace kelu::platform {

enum class Folder {
  home,
  downloads,
  documents,
  desktop,
  temp,
  roaming_app_data,  // per-user application data (XDG_DATA_HOME here)
  local_app_data,    // per-user, machine-local application data
};

// nullopt when the folder cannot be determined.
std::optional<std::filesystem::path> known_folder(Folder folder);

}  // namespace kelu::platform
