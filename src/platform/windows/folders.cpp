// Windows known folders. Not built on Linux; compiled by the Windows build instead of
// linux/folders.cpp.

#include <windows.h>  // first: the headers below need its types

#include <shlobj.h>

#include "platform/folders.hpp"

namespace kelu::platform {
namespace {

std::optional<std::filesystem::path> known(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw))) {
    CoTaskMemFree(raw);
    return std::nullopt;
  }
  std::filesystem::path p(raw);
  CoTaskMemFree(raw);
  return p;
}

}  // namespace

std::optional<std::filesystem::path> known_folder(Folder folder) {
  switch (folder) {
    case Folder::home: return known(FOLDERID_Profile);
    case Folder::downloads: return known(FOLDERID_Downloads);
    case Folder::documents: return known(FOLDERID_Documents);
    case Folder::desktop: return known(FOLDERID_Desktop);
    case Folder::roaming_app_data: return known(FOLDERID_RoamingAppData);
    case Folder::local_app_data: return known(FOLDERID_LocalAppData);
    case Folder::temp: {
      wchar_t buffer[MAX_PATH + 1];
      DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
      if (n == 0 || n > MAX_PATH) return std::nullopt;
      return std::filesystem::path(buffer);
    }
  }
  return std::nullopt;
}

}  // namespace kelu::platform
