#pragma once
// The part of URL parsing (WHATWG URL Standard) that the engine decides on: scheme, host and
// port. Paths, queries and fragments are left to the HTTP client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kelu::http {

struct UrlParts {
  std::string scheme;  // lower case
  // The serialised host: domains in lower case, IPv4 dotted, IPv6 compressed in brackets.
  // nullopt when the URL has no host at all.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
};

// The parts, or the parser's description of the failure.
std::variant<UrlParts, std::string> parse_url(std::string_view input);

bool is_local_network_host(std::string_view host);
bool is_local_network_url(std::string_view url);
// 127.0.0.0/8, ::1 and localhost: addresses that never leave this machine.
bool is_loopback_host(std::string_view host);

}  // namespace kelu::http
