// Not built here: the Windows form of the update install. The package is the release's NSIS
// installer; it is written to the temporary folder, started in passive mode (progress shown, no
// questions) and the program ends so that the installer can replace it.

#include <windows.h>  // first: the headers below need its types

#include <shellapi.h>

#include "platform/update_install.hpp"

#include <fstream>

namespace kelu::platform {

std::optional<std::filesystem::path> running_executable() {
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return std::nullopt;
  buf.resize(n);
  return std::filesystem::path(buf);
}

std::string update_platform_key() { return "windows-x86_64"; }

std::optional<std::string> install_update_package(const std::string& bytes,
                                                  const std::filesystem::path&) {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) return "the temporary folder cannot be found: " + ec.message();
  auto installer = dir / ("kelu-update-" + std::to_string(GetCurrentProcessId()) + "-setup.exe");
  {
    std::ofstream out(installer, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return "cannot write the installer to " + installer.string();
  }
  std::wstring file = installer.wstring();
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.lpParameters = L"/PASSIVE /UPDATE";  // our installer script's passive mode
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info))
    return "cannot start the installer (error " + std::to_string(GetLastError()) + ")";
  ExitProcess(0);
}

}  // namespace kelu::platform
