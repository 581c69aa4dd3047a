// Store file access through the wide-character file functions. Absolute paths longer than
// MAX_PATH go through their "\\?\" form, which the system does not normalise, so they are
// normalised here first.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace kelu::platform {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

// The extended form is taken as it is; folders get it from MAX_PATH - 12 on (CreateDirectoryW
// keeps room for an 8.3 file name).
bool needs_extended_form(const std::wstring& name) {
  return name.size() >= MAX_PATH - 12 && name.rfind(LR"(\\?\)", 0) != 0;
}

}  // namespace

std::wstring system_file_name(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (!needs_extended_form(given)) return given;
  // The runtime's path rules do not take "\\server" for a root name, so a UNC path is
  // recognised and normalised here, below its two leading separators.
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (given.size() > 2 && separator(given[0]) && separator(given[1]) && given[2] != L'?') {
    const std::filesystem::path below(given.substr(2));
    return LR"(\\?\UNC\)" + below.lexically_normal().make_preferred().native();
  }
  if (!path.is_absolute()) return given;
  return LR"(\\?\)" + path.lexically_normal().make_preferred().native();
}

namespace {

HANDLE open(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return CreateFileW(system_file_name(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool write_all(HANDLE h, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1U << 30));
    DWORD written = 0;
    if (!WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// The system message for an error code, " (os error N)".
std::string os_error_text(DWORD code) {
  wchar_t* raw = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  std::wstring message = n != 0 && raw != nullptr ? std::wstring(raw, n) : std::wstring();
  LocalFree(raw);
  while (!message.empty() && (message.back() == L' ' || message.back() == L'\n' ||
                              message.back() == L'\r' || message.back() == L'\t')) {
    message.pop_back();
  }
  return utf8(message) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  Handle h(open(path, GENERIC_READ, OPEN_EXISTING));
  if (!h.valid()) return std::nullopt;  // a folder cannot be opened this way either
  std::string text;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0)
    text.reserve(static_cast<std::size_t>(size.QuadPart));
  std::vector<char> buf(65536);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
      return std::nullopt;
    if (n == 0) break;
    text.append(buf.data(), n);
  }
  return text;
}

bool write_whole_file(const std::filesystem::path& path, std::string_view text) {
  Handle h(open(path, GENERIC_WRITE, CREATE_ALWAYS));
  if (!h.valid()) return false;
  const bool written = write_all(h.get(), text);
  return h.close() && written;
}

bool append_to_file(const std::filesystem::path& path, std::string_view text) {
  // Append-only access puts every write at the end; the lock keeps the writes of one append
  // together, whoever else appends (not every file system makes an append atomic).
  Handle h(open(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS));
  if (!h.valid()) return false;
  OVERLAPPED whole{};
  if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return false;
  const bool written = write_all(h.get(), text);
  UnlockFileEx(h.get(), 0, MAXDWORD, MAXDWORD, &whole);
  return h.close() && written;
}

std::optional<std::uint64_t> file_size(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(system_file_name(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool create_parent_folders(const std::filesystem::path& file) {
  if (!file.has_parent_path()) return true;
  const std::filesystem::path folder = file.parent_path();
  const DWORD attributes = GetFileAttributesW(system_file_name(folder).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder == file || !create_parent_folders(folder)) return false;
  return CreateDirectoryW(system_file_name(folder).c_str(), nullptr) != 0 ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

std::optional<std::string> remove_file(const std::filesystem::path& path) {
  const std::wstring name = system_file_name(path);
  if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // DeleteFileW never removes a folder: a folder at the path is an error.
  if (!DeleteFileW(name.c_str())) return os_error_text(GetLastError());
  return std::nullopt;
}

}  // namespace kelu::platform
