#pragma once
// The per-user proxy settings of the operating system (on Windows the Internet Settings in the
// registry). Other systems have no such source and report an error, so that the environment
// variables decide.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelu::platform {

struct SystemProxySettings {
  bool enabled = false;
  std::string host;  // IPv4 dotted, or IPv6 compressed without brackets
  std::uint16_t port = 0;
  std::string bypass;  // read, never applied
};

struct SystemProxyError {
  enum class Kind { os, address_parse } kind = Kind::os;
  long code = 0;  // the registry function's error code, or ERROR_BAD_FILE_TYPE (222)
  std::string message;
};

using SystemProxyReadResult = std::variant<SystemProxySettings, SystemProxyError>;

// Blocks while it reads. Read once per process, by the build of the system-proxy client.
SystemProxyReadResult read_system_proxy_settings();

inline constexpr long error_bad_file_type = 222;

// Portable pieces of the registry reader, kept here so every platform can test them.
namespace proxy_detail {

struct SocketAddress {
  std::string host;
  std::uint16_t port = 0;
};

// "a.b.c.d:port" or "[v6]:port", exactly; nullopt for anything else.
inline std::optional<SocketAddress> parse_socket_address(std::string_view text) {
  std::string host;
  std::string_view port_text;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return std::nullopt;
    }
    host = std::string(text.substr(1, close - 1));
    port_text = text.substr(close + 2);
    unsigned char buf[16];
    if (inet_pton(AF_INET6, host.c_str(), buf) != 1) return std::nullopt;
    char out[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, buf, out, sizeof out) == nullptr) return std::nullopt;
    host = out;
  } else {
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = std::string(text.substr(0, colon));
    port_text = text.substr(colon + 1);
    unsigned char buf[4];
    if (inet_pton(AF_INET, host.c_str(), buf) != 1) return std::nullopt;
  }
  if (port_text.empty() || port_text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : port_text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  return SocketAddress{host, static_cast<std::uint16_t>(port)};
}

// Registry string bytes (UTF-16LE) as UTF-8: unpaired surrogates become U+FFFD, trailing NULs
// go, and for multi-strings every remaining NUL becomes a line feed. An odd last byte is ignored.
inline std::string registry_string_to_utf8(const std::vector<unsigned char>& bytes, bool multi) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(bytes[i] | (bytes[i + 1] << 8));
  std::vector<std::uint32_t> cps;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cps.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cps.push_back(0xFFFD);
    } else {
      cps.push_back(u);
    }
  }
  while (!cps.empty() && cps.back() == 0) cps.pop_back();
  // The platform layer sits below core, so it encodes here rather than borrowing core's UTF-8.
  std::string out;
  for (std::uint32_t cp : cps) {
    if (cp == 0 && multi) cp = '\n';
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// UTF-8 as NUL-terminated UTF-16 code units.
inline std::u16string to_wide_string(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  out.push_back(u'\0');
  return out;
}

}  // namespace proxy_detail
}  // namespace kelu::platform
