/*
 * Finds the user's folders from environment variables, the XDG user directory file and fixed
 * defaults under the home folder. known_folder picks the source for each folder, and env_path
 * filters each variable before it is used. The paths are not checked for existence.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/folders.hpp"

namespace kelu::platform {
namespace {

// An empty or relative value counts as unset, so callers move on to their next source.
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> home() { return env_path("HOME"); }

// XDG user directories: the variable, then ~/.config/user-dirs.dirs, then the usual name.
std::optional<std::filesystem::path> user_dir(const char* key, const char* fallback) {
  if (auto p = env_path((std::string("XDG_") + key + "_DIR").c_str())) return p;
  auto h = home();
  if (!h) return std::nullopt;
  std::filesystem::path config = env_path("XDG_CONFIG_HOME").value_or(*h / ".config");
  std::ifstream in(config / "user-dirs.dirs");
  const std::string prefix = std::string("XDG_") + key + "_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // Skips comments, other keys and lines without a closing quote. For "DOWNLOAD" the line must
    // begin with XDG_DOWNLOAD_DIR=" to count.
    if (line.rfind(prefix, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // For "$HOME/Stuff" the rest is "/Stuff"; relative_path drops its slash, as joining an
    // absolute path would discard the home folder.
    if (value.rfind("$HOME", 0) == 0)
      return *h / std::filesystem::path(value.substr(5)).relative_path();
    if (!value.empty() && value[0] == '/') return std::filesystem::path(value);
  }
  // Also reached when the file is missing, since the loop then reads no line.
  return *h / fallback;
}

}  // namespace

std::optional<std::filesystem::path> known_folder(Folder folder) {
  switch (folder) {
    case Folder::home: return home();
    case Folder::downloads: return user_dir("DOWNLOAD", "Downloads");
    case Folder::documents: return user_dir("DOCUMENTS", "Documents");
    case Folder::desktop: return user_dir("DESKTOP", "Desktop");
    case Folder::temp: return env_path("TMPDIR").value_or("/tmp");
    // Both kinds of application data share one folder here.
    case Folder::roaming_app_data:
    case Folder::local_app_data:
      if (auto p = env_path("XDG_DATA_HOME")) return p;
      if (auto h = home()) return *h / ".local" / "share";
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kelu::platform
