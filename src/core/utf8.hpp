#pragma once
// UTF-8 shared by the engine, the stores and the platform layer: the encoder, the strict
// one-character decoder, the validator and the lossy repair. Ill-formed means Unicode's
// definition: no overlong forms, no encoded surrogates, nothing past U+10FFFF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelu::core {

inline constexpr std::string_view utf8_replacement = "\xEF\xBF\xBD";  // U+FFFD

// The two per-character steps are inline: the store readers and writers run them for every
// non-ASCII character.

// Appends the encoding of a code point. Callers pass scalar values (at most U+10FFFF, no
// surrogates).
inline void append_utf8(std::string& out, std::uint32_t cp) {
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

// Decodes the character at `i` (i < s.size()): its length, with the code point in `cp`; or 0,
// with `bad` set to the length of the maximal ill-formed subpart there (at least 1), the bytes
// that one U+FFFD stands for in a repair.
inline std::size_t decode_utf8(std::string_view s, std::size_t i, std::uint32_t& cp,
                               std::size_t& bad) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t need = 0;
  std::uint32_t value = 0;
  // The allowed range of the second byte (Unicode, table 3-7); later bytes are 80..BF.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    value = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    value = c & 0x07;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    const auto t = static_cast<unsigned char>(s[i + k]);
    if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) {
      bad = k;
      return 0;
    }
    value = (value << 6) | (t & 0x3F);
  }
  cp = value;
  return need + 1;
}

// The length of the longest well-formed prefix: the whole size when the text is valid.
std::size_t valid_utf8_prefix(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with each maximal ill-formed subpart replaced by one U+FFFD (the practice Unicode
// recommends); valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

}  // namespace kelu::core
