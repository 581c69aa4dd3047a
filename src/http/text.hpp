#pragma once
// Text helpers of the engine: lossy UTF-8, Unicode white-space trimming, method case mapping and
// charset decoding of small response bodies.

#include <string>
#include <string_view>

namespace kelu::http {

// The bytes read as UTF-8, each malformed sequence replaced by U+FFFD (maximal subparts).
std::string utf8_lossy(std::string_view bytes);
// The same, reusing the buffer when the bytes are already valid UTF-8.
std::string utf8_lossy(std::string&& bytes);

// Removes Unicode white space (the White_Space property) at both ends of UTF-8 text.
std::string trim_unicode(std::string_view text);

// Upper case with the full mapping for every character that can turn into an ASCII letter
// (ASCII letters, U+017F, U+FB05, U+FB06); other characters are kept as they are.
std::string upper_method(std::string_view method);

// Decodes a body by the charset parameter of `content_type`; a leading byte-order mark picks
// UTF-8 or UTF-16; unknown or missing charsets read as UTF-8. Malformed input is replaced.
std::string decode_body_text(std::string_view bytes, std::string_view content_type);

bool iequals_ascii(std::string_view a, std::string_view b);
std::string lower_ascii(std::string_view s);

}  // namespace kelu::http
