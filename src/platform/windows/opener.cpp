// Windows default handlers through ShellExecuteW with the address as its own argument (never a
// command line). Not built on Linux.

#include <windows.h>  // first: the headers below need its types

#include <shellapi.h>
#include <shlobj.h>

#include "platform/opener.hpp"

namespace kelu::platform {
namespace {

std::wstring wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string execute(const std::wstring& target) {
  HINSTANCE r = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  if (reinterpret_cast<INT_PTR>(r) <= 32) return "The system could not open the address";
  return {};
}

}  // namespace

std::string open_url(const std::string& url) { return execute(wide(url)); }

std::string open_path(const std::filesystem::path& path) { return execute(path.wstring()); }

std::string reveal_in_file_manager(const std::filesystem::path& path) {
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.wstring().c_str());
  if (item == nullptr) return "Invalid path";
  HRESULT hr = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  ILFree(item);
  return SUCCEEDED(hr) ? std::string() : std::string("The file manager could not show the file");
}

}  // namespace kelu::platform
