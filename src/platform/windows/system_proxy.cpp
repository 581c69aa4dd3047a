// The per-user Internet Settings of Windows: ProxyEnable, ProxyServer (a literal socket address
// only) and ProxyOverride.

// The header brings in winsock2.h, which must come before windows.h.
#include "platform/system_proxy.hpp"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelu::platform {
namespace {

constexpr const char* internet_settings_key =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The data exactly as the registry returned it; `type` decides which of the converters below
// accepts it.
struct RegistryValue {
  std::vector<unsigned char> bytes;
  DWORD type = 0;
};

SystemProxyError os_error(long code) {
  return SystemProxyError{SystemProxyError::Kind::os, code,
                          "registry error " + std::to_string(code)};
}

// Works because wchar_t is 16 bits wide on Windows, like char16_t. The pointer is valid only as
// long as `s` lives.
const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Opens the Internet Settings key of the current user for reading.
LONG open_internet_settings_key(HKEY& key) {
  std::u16string name = proxy_detail::to_wide_string(internet_settings_key);
  return RegOpenKeyExW(HKEY_CURRENT_USER, wide(name), 0, KEY_READ, &key);
}

void close_registry_key(HKEY key) {
  // The predefined root keys are never closed.
  if (key != nullptr && key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) RegCloseKey(key);
}

// One value's bytes and type; the buffer grows until the value fits.
LONG query_registry_value(HKEY key, const char* name, RegistryValue& out) {
  std::u16string wname = proxy_detail::to_wide_string(name);
  std::vector<unsigned char> buffer(2048);
  for (;;) {
    // In and out: the call overwrites it with the size used or needed, so each round sets it
    // afresh from the buffer.
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = 0;
    LONG rc = RegQueryValueExW(key, wide(wname), nullptr, &type, buffer.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      // At least doubles, even if the reported size is smaller: from 2048, a reported 3000 gives
      // 4096 and a reported 9000 gives 9000.
      buffer.resize(std::max<std::size_t>(size, buffer.size() * 2));
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    if (type > REG_QWORD) return ERROR_BAD_FILE_TYPE;
    // Cuts the buffer to the bytes the value really has, since the converters go by
    // `bytes.size()`.
    buffer.resize(size);
    out.bytes = std::move(buffer);
    out.type = type;
    return ERROR_SUCCESS;
  }
}

LONG registry_value_to_u32(const RegistryValue& v, std::uint32_t& out) {
  if (v.type != REG_DWORD || v.bytes.size() < 4) return ERROR_BAD_FILE_TYPE;
  // Least significant byte first: 01 00 00 00 gives 1. The top byte is widened to unsigned before
  // the shift, because a value of 0x80 or more would reach the sign bit of an int.
  out = v.bytes[0] | (v.bytes[1] << 8) | (v.bytes[2] << 16) |
        (static_cast<std::uint32_t>(v.bytes[3]) << 24);
  return ERROR_SUCCESS;
}

// Variable references in a REG_EXPAND_SZ value are left unexpanded. `out` is untouched when the
// type is refused.
LONG registry_value_to_string(const RegistryValue& v, std::string& out) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ)
    return ERROR_BAD_FILE_TYPE;
  out = proxy_detail::registry_string_to_utf8(v.bytes, v.type == REG_MULTI_SZ);
  return ERROR_SUCCESS;
}

}  // namespace

// ProxyEnable and ProxyServer must both be readable, and the server must parse even when the proxy
// is switched off; otherwise the caller gets an error instead of settings.
SystemProxyReadResult read_system_proxy_settings() {
  HKEY key = nullptr;
  LONG rc = open_internet_settings_key(key);
  if (rc != ERROR_SUCCESS) return os_error(rc);
  // Closes the key on every return below; it is declared only after the open succeeded.
  struct Closer {
    HKEY k;
    ~Closer() { close_registry_key(k); }
  } closer{key};

  RegistryValue value;
  std::uint32_t enable = 0;
  if ((rc = query_registry_value(key, "ProxyEnable", value)) != ERROR_SUCCESS) return os_error(rc);
  if ((rc = registry_value_to_u32(value, enable)) != ERROR_SUCCESS) return os_error(rc);

  std::string server;
  if ((rc = query_registry_value(key, "ProxyServer", value)) != ERROR_SUCCESS) return os_error(rc);
  if ((rc = registry_value_to_string(value, server)) != ERROR_SUCCESS) return os_error(rc);
  auto address = proxy_detail::parse_socket_address(server);
  if (!address) {
    return SystemProxyError{SystemProxyError::Kind::address_parse, 0,
                            "invalid socket address syntax"};
  }

  std::string bypass;
  // The bypass list is optional: if it is missing or of another type, it stays empty and the other
  // settings still count.
  if (query_registry_value(key, "ProxyOverride", value) != ERROR_SUCCESS ||
      registry_value_to_string(value, bypass) != ERROR_SUCCESS) {
    bypass.clear();
  }
  // Only the exact value 1 means enabled; any other number is reported as off.
  return SystemProxySettings{enable == 1, address->host, address->port, bypass};
}

}  // namespace kelu::platform
