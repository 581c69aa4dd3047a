#pragma once
// Files dropped on the window from the desktop: the page learns their paths through the shell's
// drag-and-drop events, and may read exactly those files for the rest of the run even when they
// lie outside the file commands' scopes. Files picked in an open dialog are granted the same way.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kelu::shell {

inline constexpr const char* drag_enter_event = "kelu://drag-enter";
inline constexpr const char* drag_over_event = "kelu://drag-over";
inline constexpr const char* drag_drop_event = "kelu://drag-drop";
inline constexpr const char* drag_leave_event = "kelu://drag-leave";

// Local file paths of a text/uri-list: "file:" URIs only, percent-decoded; comments and other
// schemes are skipped.
std::vector<std::string> file_paths_from_uri_list(const std::string& uri_list);

class DroppedFiles {
 public:
  void allow(const std::filesystem::path& path);
  // The same file (after resolving links and "..") was dropped during this run.
  bool allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

// Files the user named in a save dialog: the page may write exactly those for the rest of the
// run, wherever they lie. The file need not exist yet; its folder is resolved instead.
class SaveTargets {
 public:
  void allow(const std::filesystem::path& path);
  bool allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
};

}  // namespace kelu::shell
