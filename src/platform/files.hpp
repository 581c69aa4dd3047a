#pragma once
// Plain file input and output for the store files, reporting failures as values. POSIX
// descriptors here; on Windows the wide-character file functions, so that names outside the
// ANSI code page work and paths longer than MAX_PATH are reached through their "\\?\" form.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelu::platform {

// The whole file, or nothing when it cannot be opened or read (a folder included).
std::optional<std::string> read_whole_file(const std::filesystem::path& path);
// Creates or truncates the file and writes all of `text`; false on any failure.
bool write_whole_file(const std::filesystem::path& path, std::string_view text);
// Appends all of `text` to the file (created when missing, never truncated) with one handle
// opened in append mode, so that concurrent appends of whole lines never interleave.
bool append_to_file(const std::filesystem::path& path, std::string_view text);
// The size of what is at the path (a folder too), or nothing when nothing can be found there.
std::optional<std::uint64_t> file_size(const std::filesystem::path& path);
// Creates the missing folders above the file; false when they are still missing.
bool create_parent_folders(const std::filesystem::path& file);
// Removes the file, never a folder: nothing when it is gone or was never there, else the file
// system's text (the system message, then " (os error N)").
std::optional<std::string> remove_file(const std::filesystem::path& path);

#ifdef _WIN32
// The name handed to the wide file functions: the path as given when it is short or relative,
// else its normalised "\\?\" form (UNC paths as "\\?\UNC\server\share\...").
std::wstring system_file_name(const std::filesystem::path& path);
#endif

}  // namespace kelu::platform
