/*
 * Splits a URL into scheme, host and port, and tells whether a host belongs to this machine or the
 * local network. parse_url takes the scheme first, cuts out the authority, drops user info,
 * separates the port and then treats the host by its form and by whether the scheme is special.
 * Numeric hosts of special schemes and bracketed IPv6 hosts come out in one canonical spelling,
 * which the address checks can compare as text or hand to inet_pton. is_local_network_url
 * therefore parses first, while the two host checks take their argument as it stands.
 */
#include "http/url.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <array>
#include <cstring>
#include <vector>

#include "http/text.hpp"

namespace kelu::http {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that is_hex accepted; for others the result is meaningless.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Compares exactly, so the scheme must already be lower case. The answer changes how parse_url
// treats slashes, empty hosts and percent escapes.
bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// One pass: a "%" without two hex digits after it stays as it is, and decoded output is not
// decoded again, so "%2541" gives "%41".
std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// One IPv4 part in decimal, 0x-hex or 0-octal; nullopt when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    // A leading zero selects octal: "010" is 8, and "08" is no number because 8 is not an octal
    // digit.
    base = 8;
    part.remove_prefix(1);
  }
  // A bare "0x" counts as zero.
  if (part.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : part) {
    int d;
    if (base == 16 && is_hex(c)) {
      d = hex_value(c);
    } else if (is_digit(c) && (base == 10 || (base == 8 && c < '8'))) {
      d = c - '0';
    } else {
      return std::nullopt;
    }
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // The largest limit parse_ipv4 allows is 2^32, so a value held at 2^40 - 1 is still refused,
    // and the next multiplication by at most 16 cannot overflow 64 bits.
    if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // keep it bounded; still too large
  }
  return v;
}

// Decides by the last label whether a host must be an IPv4 address. If so, parse_url reports a
// failed parse_ipv4 as an error and does not fall back to a domain name.
bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  // One trailing dot is ignored, so "1.2.3.4." is judged by "4"; an empty host is not a number.
  if (!parts.empty() && parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    // Needed besides ipv4_number, which rejects "09" as bad octal: such a host must fail as an
    // address, not pass as a domain.
    if (all_digits) return true;
  }
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> nums;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) return std::nullopt;
    nums.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < nums.size(); ++i) {
    if (nums[i] > 255) return std::nullopt;
  }
  std::uint64_t limit = 1;
  // The last part covers 5 - n bytes for n parts: four parts leave it below 256, two parts below
  // 256^3. The check for more than four parts above keeps this subtraction from wrapping.
  for (std::size_t i = 0; i < 5 - nums.size(); ++i) limit *= 256;
  if (nums.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = nums.back();
  for (std::size_t i = 0; i + 1 < nums.size(); ++i) ipv4 += nums[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((ipv4 >> shift) & 0xFF);
  }
  return out;
}

std::optional<std::string> parse_ipv6(std::string_view s) {
  std::string text(s);
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return std::nullopt;
  std::array<unsigned, 8> pieces{};
  for (std::size_t i = 0; i < 8; ++i) pieces[i] = (bytes[2 * i] << 8) | bytes[2 * i + 1];
  // Compress the first longest run of two or more zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    // The strict comparison keeps the first of equally long runs, and starting best_len at 1
    // leaves a single zero piece uncompressed.
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  std::string out = "[";
  char buf[8];
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      // After the first piece a ":" has already been written, so one more completes the "::".
      // 2001:db8:0:0:1:0:0:1 becomes "[2001:db8::1:0:0:1]".
      out += (i == 0) ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    std::snprintf(buf, sizeof buf, "%x", pieces[i]);
    out += buf;
    if (i != 7) out += ":";
  }
  out += "]";
  return out;
}

// The explicit length is needed because the list begins with a NUL, which would otherwise end it
// at once. Keep the 17 in step with the characters.
constexpr std::string_view forbidden_host = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);
constexpr std::string_view forbidden_domain_extra = "%";

}  // namespace

std::variant<UrlParts, std::string> parse_url(std::string_view raw) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere are removed.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
  }
  std::size_t colon = std::string::npos;
  // A scheme starts with a letter and runs to the first ":"; another character before that, as in
  // "/a:b", means there is no scheme.
  if (!input.empty() && is_alpha(input[0])) {
    for (std::size_t i = 1; i < input.size(); ++i) {
      char c = input[i];
      if (c == ':') {
        colon = i;
        break;
      }
      if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) break;
    }
  }
  if (colon == std::string::npos) return std::string("relative URL without a base");
  UrlParts parts;
  parts.scheme = lower_ascii(std::string_view(input).substr(0, colon));
  std::string_view rest = std::string_view(input).substr(colon + 1);
  bool special = is_special(parts.scheme);
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };

  std::string_view authority;
  if (parts.scheme == "file") {
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      rest.remove_prefix(2);
      std::size_t end = 0;
      while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#')
        ++end;
      std::string host = lower_ascii(rest.substr(0, end));
      if (host == "localhost") host.clear();
      parts.host = host;
    }
    return parts;
  }
  // Special schemes take any number of slashes or backslashes, even none, so "https:example.com"
  // and "https:\\example.com" give the same host. Other schemes need exactly "//" to have an
  // authority.
  if (special) {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
  } else {
    return parts;  // an opaque path, no host
  }
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  authority = rest.substr(0, end);
  // The last "@" ends the user info, so "a@b@host" yields "host". The authority was cut off before
  // this, so an "@" in a path or query plays no part.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host_text = authority;
  std::string_view port_text;
  bool has_port = false;
  // Brackets are handled before the search for ":", since an IPv6 address contains colons itself:
  // "[::1]:8080" splits into "[::1]" and "8080".
  if (!host_text.empty() && host_text.front() == '[') {
    auto close = host_text.find(']');
    if (close == std::string_view::npos) return std::string("invalid IPv6 address");
    std::string_view after = host_text.substr(close + 1);
    host_text = host_text.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::string("invalid port number");
      port_text = after.substr(1);
      has_port = true;
    }
  } else if (auto c = host_text.find(':'); c != std::string_view::npos) {
    port_text = host_text.substr(c + 1);
    host_text = host_text.substr(0, c);
    has_port = true;
  }
  // An empty port, as in "host:", leaves parts.port unset; a scheme's default port is not filled
  // in.
  if (has_port && !port_text.empty()) {
    std::uint32_t port = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return std::string("invalid port number");
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      // Checking after each digit keeps the accumulator small, so a long run of digits cannot wrap
      // into the valid range.
      if (port > 65535) return std::string("invalid port number");
    }
    parts.port = static_cast<std::uint16_t>(port);
  }
  if (host_text.empty()) {
    if (special) return std::string("empty host");
    parts.host = std::string();
    return parts;
  }
  if (host_text.front() == '[') {
    if (host_text.back() != ']') return std::string("invalid IPv6 address");
    auto v6 = parse_ipv6(host_text.substr(1, host_text.size() - 2));
    if (!v6) return std::string("invalid IPv6 address");
    parts.host = *v6;
    return parts;
  }
  if (!special) {
    // Hosts of other schemes keep their case and percent escapes; numeric ones are not turned into
    // IPv4 addresses.
    for (char c : host_text) {
      if (forbidden_host.find(c) != std::string_view::npos) {
        return std::string("invalid domain character");
      }
    }
    parts.host = std::string(host_text);
    return parts;
  }
  // Decoding comes before the checks, so they see the real characters: "127%2E1" is recognised as
  // an address, and "%2F" is refused as a "/". A "%" that survives decoding is refused too.
  std::string domain = lower_ascii(percent_decode(host_text));
  for (char c : domain) {
    if (forbidden_host.find(c) != std::string_view::npos ||
        forbidden_domain_extra.find(c) != std::string_view::npos ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return std::string("invalid domain character");
    }
  }
  if (ends_in_number(domain)) {
    auto v4 = parse_ipv4(domain);
    if (!v4) return std::string("invalid IPv4 address");
    parts.host = *v4;
    return parts;
  }
  parts.host = domain;
  return parts;
}

// Takes a bare or bracketed host and resolves no names: a name counts as local by its spelling, an
// address by its range.
bool is_local_network_host(std::string_view raw) {
  std::string trimmed = trim_unicode(raw);
  std::string_view h = trimmed;
  while (!h.empty() && h.front() == '[') h.remove_prefix(1);
  while (!h.empty() && h.back() == ']') h.remove_suffix(1);
  if (h == "::1" || iequals_ascii(h, "localhost") || h == "127.0.0.1") return true;
  auto ends_with = [&](std::string_view suffix) {
    return h.size() >= suffix.size() && h.substr(h.size() - suffix.size()) == suffix;
  };
  if (ends_with(".local") || ends_with(".internal")) return true;
  std::string text(h);
  unsigned char b[16];
  if (inet_pton(AF_INET, text.c_str(), b) == 1) {
    // The ranges are 10/8, 127/8, 169.254/16, 172.16/12 and 192.168/16. The mask on the second
    // byte accepts 16 to 31: 31 & 0xF0 is 16, while 32 & 0xF0 is 32.
    return b[0] == 10 || b[0] == 127 || (b[0] == 169 && b[1] == 254) ||
           (b[0] == 172 && (b[1] & 0xF0) == 16) || (b[0] == 192 && b[1] == 168);
  }
  if (inet_pton(AF_INET6, text.c_str(), b) == 1) {
    static const unsigned char loop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Comparing bytes also catches longer spellings of ::1, such as "0:0:0:0:0:0:0:1".
    if (std::memcmp(b, loop, 16) == 0) return true;
    // Unique local addresses, fc00::/7: the first byte is 0xFC or 0xFD.
    if ((b[0] & 0xFE) == 0xFC) return true;
    // Link-local addresses, fe80::/10: the second byte runs from 0x80 to 0xBF.
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;
  }
  return false;
}

bool is_local_network_url(std::string_view url) {
  auto parsed = parse_url(url);
  const auto* parts = std::get_if<UrlParts>(&parsed);
  if (parts == nullptr || !parts->host || parts->host->empty()) return false;
  return is_local_network_host(*parts->host);
}

// Strips one pair of brackets, so hosts serialised by parse_url fit directly. IPv6 is matched as
// the text "::1", the form that parse_ipv6 writes.
bool is_loopback_host(std::string_view host) {
  std::string_view h = host;
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h == "::1" || iequals_ascii(h, "localhost")) return true;
  std::string text(h);
  unsigned char b[4];
  return inet_pton(AF_INET, text.c_str(), b) == 1 && b[0] == 127;
}

}  // namespace kelu::http
