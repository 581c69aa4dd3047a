/*
 * Decodes body bytes to UTF-8, and trims, compares and changes the case of short texts.
 * decode_body_text picks a decoder from the byte order mark or the charset and otherwise falls
 * back to utf8_lossy, which replaces what is invalid. trim_unicode works on whole characters,
 * while iequals_ascii and lower_ascii fold A to Z and leave other bytes as they are. The functions
 * keep no state between calls.
 */
#include "http/text.hpp"

#include <cstdint>

#include "core/utf8.hpp"

namespace kelu::http {
namespace {

using core::append_utf8;
using core::decode_utf8;
constexpr std::string_view replacement = core::utf8_replacement;

// The code points with Unicode's White_Space property, among them the no-break space; the zero
// width space U+200B is not one.
bool is_unicode_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string decode_utf16(std::string_view bytes, bool little) {
  std::string out;
  std::size_t n = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> std::uint32_t {
    auto a = static_cast<unsigned char>(bytes[2 * k]),
         b = static_cast<unsigned char>(bytes[2 * k + 1]);
    return little ? (a | (b << 8)) : ((a << 8) | b);
  };
  for (std::size_t k = 0; k < n; ++k) {
    std::uint32_t u = unit(k);
    // The bound k + 1 < n keeps a high surrogate in the last unit from reading past the input; it
    // falls through to the replacement below.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
      std::uint32_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++k;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      out.append(replacement);
    } else {
      append_utf8(out, u);
    }
  }
  // A last byte without a partner counts as one broken character.
  if (bytes.size() % 2 != 0) out.append(replacement);
  return out;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) { return core::to_valid_utf8(bytes); }

std::string utf8_lossy(std::string&& bytes) {
  // Valid text is moved through without a copy.
  if (core::is_valid_utf8(bytes)) return std::move(bytes);
  return core::to_valid_utf8(bytes);
}

std::string trim_unicode(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    std::size_t len = decode_utf8(text, start, cp, bad);
    if (len == 0 || !is_unicode_space(cp)) break;
    start += len;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last character.
    std::size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    std::size_t len = decode_utf8(text, k, cp, bad);
    // The character must end exactly at end; stray continuation bytes stop the trimming instead of
    // being cut.
    if (len == 0 || k + len != end || !is_unicode_space(cp)) break;
    end = k;
  }
  return std::string(text.substr(start, end - start));
}

// Besides a to z it maps three characters whose upper case is ASCII, so "post" written with a long
// s still becomes POST.
std::string upper_method(std::string_view m) {
  std::string out;
  out.reserve(m.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    char c = m[i];
    if (c >= 'a' && c <= 'z') {
      out.push_back(static_cast<char>(c - 'a' + 'A'));
    } else if (m.substr(i, 2) == "\xC5\xBF") {  // long s
      out.push_back('S');
      ++i;
    } else if (m.substr(i, 3) == "\xEF\xAC\x85" || m.substr(i, 3) == "\xEF\xAC\x86") {  // st
      out.append("ST");
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string decode_body_text(std::string_view bytes, std::string_view content_type) {
  // A byte order mark wins over the declared charset and is cut off before decoding.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return utf8_lossy(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return decode_utf16(bytes.substr(2), true);
  if (bytes.substr(0, 2) == "\xFE\xFF") return decode_utf16(bytes.substr(2), false);
  std::string ct = lower_ascii(content_type);
  std::string charset;
  auto pos = ct.find("charset=");
  if (pos != std::string::npos) {
    // For text/html; charset="UTF-16BE"; x=1 this leaves utf-16be: lower-cased above, cut at the
    // semicolon, then stripped of its quotes.
    charset = ct.substr(pos + 8);
    auto end = charset.find_first_of("; \t");
    if (end != std::string::npos) charset.resize(end);
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
      charset = charset.substr(1, charset.size() - 2);
    }
  }
  // Plain utf-16 without a mark is read as little endian.
  if (charset == "utf-16le" || charset == "utf-16") return decode_utf16(bytes, true);
  if (charset == "utf-16be") return decode_utf16(bytes, false);
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" ||
      charset == "windows-1252" || charset == "ascii") {
    std::string out;
    // Each byte becomes the code point of the same number, E9 giving U+00E9; the cast keeps it
    // from turning negative.
    for (char c : bytes) append_utf8(out, static_cast<unsigned char>(c));
    return out;
  }
  return utf8_lossy(bytes);
}

}  // namespace kelu::http
