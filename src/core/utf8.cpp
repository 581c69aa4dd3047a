/*
 * Finds where well-formed UTF-8 ends and repairs what follows. The validity test and the repair's
 * copying of good runs both rest on valid_utf8_prefix().
 */
#include "core/utf8.hpp"

namespace kelu::core {

std::size_t valid_utf8_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    const std::size_t n = decode_utf8(text, i, cp, bad);
    if (n == 0) break;
    i += n;
  }
  return i;
}

bool is_valid_utf8(std::string_view text) { return valid_utf8_prefix(text) == text.size(); }

std::string to_valid_utf8(std::string_view text) {
  std::size_t i = valid_utf8_prefix(text);
  if (i == text.size()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  out.append(text.substr(0, i));
  // Alternate: one replacement for the ill-formed subpart at `i`, then the valid run after it.
  while (i < text.size()) {
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    // The valid prefix stopped here, so decoding fails and sets bad to at least 1, which moves the
    // loop on. For E2 82 41 bad is 2: one U+FFFD, then the run "A".
    decode_utf8(text, i, cp, bad);
    out.append(utf8_replacement);
    i += bad;
    const std::size_t run = valid_utf8_prefix(text.substr(i));
    out.append(text.substr(i, run));
    i += run;
  }
  return out;
}

}  // namespace kelu::core
