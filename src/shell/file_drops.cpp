/*
 * Turns a dropped URI list into local paths and keeps two sets of paths the user has granted:
 * existing dropped files, and save targets that may not exist yet. Both sets normalise a path the
 * same way when granting and when asking, so different spellings of one file agree. Paths are
 * resolved before the mutex is taken, which keeps file system access outside the lock.
 */
#include "shell/file_drops.hpp"

#include <system_error>

namespace kelu::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::filesystem::path canonical_or_empty(const std::filesystem::path& path) {
  // canonical() needs the path to exist; the error code form turns a missing file or an unreadable
  // folder into an empty path instead of an exception.
  std::error_code ec;
  auto resolved = std::filesystem::canonical(path, ec);
  return ec ? std::filesystem::path() : resolved;
}

// The folder resolved (links and ".." gone), the name kept: a save target may not exist yet.
std::filesystem::path save_target_key(const std::filesystem::path& path) {
  // "/tmp/../home/u/a.txt" becomes "/home/u/a.txt" if the folder exists. A relative path, or one
  // ending in a separator, has no key.
  if (!path.is_absolute() || !path.has_filename()) return {};
  const auto folder = canonical_or_empty(path.parent_path());
  return folder.empty() ? std::filesystem::path() : folder / path.filename();
}

}  // namespace

std::vector<std::string> file_paths_from_uri_list(const std::string& uri_list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  // Start may equal the size after a final newline, which gives one empty line that is skipped;
  // the step past the end then stops the loop.
  while (start <= uri_list.size()) {
    std::size_t end = uri_list.find('\n', start);
    if (end == std::string::npos) end = uri_list.size();
    std::string line = uri_list.substr(start, end - start);
    start = end + 1;
    // URI lists end their lines with CR LF, and a CR left in place would become part of the file
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    constexpr std::string_view scheme = "file://";
    if (line.compare(0, scheme.size(), scheme) != 0) continue;
    std::string rest = line.substr(scheme.size());
    // An authority other than the local host names a file on another machine.
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) continue;
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;
    std::string encoded = rest.substr(slash);
    std::string decoded;
    bool bad = false;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] == '%') {
        // Both digits must lie inside the text. In "/a%41" the sign is at 2 and 4 < 5 holds,
        // giving "A"; in "/a%4" it fails and the whole entry is dropped.
        const bool complete = i + 2 < encoded.size();
        const int hi = complete ? hex_value(encoded[i + 1]) : -1;
        const int lo = complete ? hex_value(encoded[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          bad = true;
          break;
        }
        const char byte = static_cast<char>(hi * 16 + lo);
        // A zero byte would end the name early in system calls, so the path used would differ from
        // the one checked.
        if (byte == '\0') {
          bad = true;
          break;
        }
        decoded.push_back(byte);
        i += 2;
      } else {
        decoded.push_back(encoded[i]);
      }
    }
    if (!bad && !decoded.empty()) paths.push_back(decoded);
  }
  return paths;
}

void DroppedFiles::allow(const std::filesystem::path& path) {
  auto resolved = canonical_or_empty(path);
  // A file that is already gone is passed over silently and grants nothing.
  if (resolved.empty()) return;
  std::lock_guard lock(mutex_);
  paths_.insert(resolved);
}

bool DroppedFiles::allowed(const std::filesystem::path& path) const {
  // Resolved afresh at the time of asking, so a granted path since replaced by a link is judged by
  // where the link leads.
  auto resolved = canonical_or_empty(path);
  if (resolved.empty()) return false;
  std::lock_guard lock(mutex_);
  return paths_.count(resolved) > 0;
}

void SaveTargets::allow(const std::filesystem::path& path) {
  auto key = save_target_key(path);
  if (key.empty()) return;
  std::lock_guard lock(mutex_);
  paths_.insert(std::move(key));
}

bool SaveTargets::allowed(const std::filesystem::path& path) const {
  // Needs the folder to exist but not the file, so a grant holds both before and after the file is
  // first written.
  auto key = save_target_key(path);
  if (key.empty()) return false;
  std::lock_guard lock(mutex_);
  return paths_.count(key) > 0;
}

}  // namespace kelu::shell
