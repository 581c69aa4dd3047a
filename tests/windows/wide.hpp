#pragma once
// Wide-character helpers of the Windows tests: what the system sees, independent of the code
// under test.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kelu::test_support {

inline std::string utf8_of(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// An environment variable as the system holds it (wide), or nothing.
inline std::optional<std::filesystem::path> env_folder(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  if (n == 0 || n >= 32768) return std::nullopt;
  return std::filesystem::path(std::wstring(buffer, n));
}

// The extended-length form, so that the checks reach paths longer than MAX_PATH on their own.
inline std::wstring extended(const std::filesystem::path& p) {
  return LR"(\\?\)" + p.lexically_normal().make_preferred().native();
}

inline bool is_file_on_disk(const std::filesystem::path& p) {
  const DWORD a = GetFileAttributesW(extended(p).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

inline bool exists_on_disk(const std::filesystem::path& p) {
  return GetFileAttributesW(extended(p).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in a folder exactly as the file system stores them.
inline std::vector<std::wstring> names_in(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW((extended(folder) + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

}  // namespace kelu::test_support
