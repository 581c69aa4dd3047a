#pragma once
// Plain file input and output for the store files, reporting failures as values.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelu::core {

// The whole file, or nothing when it cannot be opened or read (a folder included).
std::optional<std::string> read_whole_file(const std::filesystem::path& path);
// Creates or truncates the file and writes all of `text`; false on any failure.
bool write_whole_file(const std::filesystem::path& path, std::string_view text);
// Appends all of `text` to the file (created when missing, never truncated) with one handle
// opened in append mode, so that concurrent appends of whole lines never interleave.
bool append_to_file(const std::filesystem::path& path, std::string_view text);
// The file system's text for an error number: the system message, " (os error N)".
std::string os_error_text(int error_number);

}  // namespace kelu::core
