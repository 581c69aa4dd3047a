/*
 * Writes JSON by appending pieces to a string, and reads it with a reader that moves a position
 * through the text. Reads skip leading whitespace, then step past what they took; failure comes
 * back as false or nullopt, often with the position already moved, so a failed read is to be given
 * up rather than retried. The two sides treat bad text differently: the writer replaces ill-formed
 * UTF-8, the reader refuses it. The reader also refuses lone surrogate escapes, so text that may
 * hold them has to go through replace_lone_surrogate_escapes first.
 */
#include "core/json_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kelu::core {

namespace {

using core::append_utf8;
constexpr std::string_view replacement_character = core::utf8_replacement;

// The length of the well-formed UTF-8 sequence at `i`, or 0 with `bad` set to the length of
// the maximal ill-formed subpart there.
std::size_t well_formed_length(std::string_view s, std::size_t i, std::size_t& bad) {
  std::uint32_t cp = 0;
  return core::decode_utf8(s, i, cp, bad);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal number that std::from_chars found out of range is too small (rather than
// too large) for a double: the decimal exponent of its first non-zero digit is negative.
bool is_underflow(std::string_view number) {
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::size_t int_end = point == std::string_view::npos ? mantissa.size() : point;
  const std::size_t int_start = !mantissa.empty() && mantissa[0] == '-' ? 1 : 0;
  long long leading = 0;  // decimal exponent of the first non-zero digit
  // The first integer digit has the place of its power of ten: "123" starts at 2, so in "123e400"
  // the sum below is 402, too large. In "0.00012e-400" the 1 stands at -4, the sum is -404, too
  // small.
  long long place = static_cast<long long>(int_end - int_start) - 1;
  bool found = false;
  for (std::size_t k = int_start; k < mantissa.size(); ++k) {
    // The point takes up no decimal place, so it is skipped without lowering `place`.
    if (mantissa[k] == '.') continue;
    if (mantissa[k] != '0') {
      leading = place;
      found = true;
      break;
    }
    --place;
  }
  // With only zeros in the mantissa the value is zero whatever the exponent says.
  if (!found) return true;
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t k = e + 1;
    bool negative = false;
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) negative = number[k++] == '-';
    for (; k < number.size(); ++k) {
      // Further digits are dropped once the exponent reaches a thousand million, so a very long
      // exponent cannot overflow the integer.
      if (exponent < 1000000000LL) exponent = exponent * 10 + (number[k] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return leading + exponent < 0;
}

}  // namespace

// Cuts without splitting a character, by stepping back while the first byte left out is a
// continuation byte. For "aé" (61 C3 A9) and a limit of 2, text[2] is A9, so the cut moves to 1
// and only "a" is kept.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

namespace {

// Reads four hex digits without moving any position; after a false return `value` may hold a
// partial result.
bool hex4_at(std::string_view s, std::size_t i, std::uint32_t& value) {
  if (i + 4 > s.size()) return false;
  value = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string replace_lone_surrogate_escapes(std::string_view text) {
  // Backslashes stand only inside strings in valid JSON, and always start a two-character or
  // \uXXXX escape, so a flat scan over escapes is enough.
  if (text.find("\\u") == std::string_view::npos) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i++]);
      continue;
    }
    std::uint32_t unit = 0;
    if (text[i + 1] != 'u' || !hex4_at(text, i + 2, unit)) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      // A pair is two six-byte escapes, hence 12; the size test comes first because it guards the
      // indexing after it.
      if (i + 12 <= text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' &&
          hex4_at(text, i + 8, low) && low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
        continue;
      }
      out.append("\\ufffd");
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out.append("\\ufffd");
    } else {
      out.append(text.substr(i, 6));
    }
    i += 6;
  }
  return out;
}

// Appends the text with its quotes. Well-formed UTF-8 is copied unescaped, and each ill-formed
// part is replaced, so bad input never makes the call fail.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs that need no escape are copied whole: bodies of megabytes are written through here.
    std::size_t run = i;
    while (run < text.size()) {
      const auto r = static_cast<unsigned char>(text[run]);
      if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') break;
      ++run;
    }
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      continue;
    }
    // The run above was empty, so this byte is a quote, a backslash, a control character or part
    // of a non-ASCII sequence.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t bad = 0;
      const std::size_t n = well_formed_length(text, i, bad);
      if (n == 0) {
        out.append(replacement_character);
        // The loop relies on `bad` being at least 1 here; with 0 it would never move on.
        i += bad;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case 0x08: out.append("\\b"); break;
      case 0x09: out.append("\\t"); break;
      case 0x0A: out.append("\\n"); break;
      case 0x0C: out.append("\\f"); break;
      case 0x0D: out.append("\\r"); break;
      default:
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

void append_json_double(std::string& out, double value) {
  // JSON has no form for NaN or the infinities, so they are written as null and do not come back
  // as numbers.
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buf[40];
  // Without a precision to_chars gives the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer is large enough. 5.0 comes out as "5" and gets ".0" below;
  // 1e21 comes out as "1e+21" and stays.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  out.append(text);
  // Keep it a floating-point number on reading ("-0" would otherwise read as the integer 0).
  if (text.find_first_of(".eE") == std::string_view::npos) out.append(".0");
}

void append_json_u64(std::string& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

void append_json_bool(std::string& out, bool value) { out.append(value ? "true" : "false"); }

// Keeps "no text" (null) distinct from an empty text (a pair of quotes).
void append_json_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out.append("null");
  }
}

// --- Reader --------------------------------------------------------------------------------

void JsonReader::skip_whitespace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

char JsonReader::peek() {
  skip_whitespace();
  // '\0' stands for the end of the text, but a NUL byte in the text looks the same; at_end tells
  // them apart.
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

// Ask this after the outermost value to refuse trailing text.
bool JsonReader::at_end() {
  skip_whitespace();
  return pos_ == text_.size();
}

// On a mismatch only whitespace has been skipped, so the caller can go on to try another
// character.
bool JsonReader::consume(char c) {
  skip_whitespace();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

bool JsonReader::consume_null() {
  skip_whitespace();
  // Compares just four letters: after "nullx" the x is left for the next read to refuse.
  if (text_.substr(pos_, 4) == "null") {
    pos_ += 4;
    return true;
  }
  return false;
}

bool JsonReader::enter(char open) {
  if (!consume(open)) return false;
  // A bracket nested too deeply gives the same false as a missing one, but has already been
  // consumed. A depth equal to max_depth is still allowed.
  if (++depth_ > max_depth) return false;
  return true;
}

// A bad digit is already stepped over when this returns false; read_string then gives up the whole
// string.
bool JsonReader::read_hex4(std::uint32_t& value) {
  if (pos_ + 4 > text_.size()) return false;
  value = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = text_[pos_++];
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

// nullopt means either that no string starts here or that it is malformed; the caller is not told
// which.
std::optional<std::string> JsonReader::read_string() {
  skip_whitespace();
  if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
  ++pos_;
  std::string out;
  for (;;) {
    if (pos_ >= text_.size()) return std::nullopt;
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return out;
    }
    // JSON allows control characters in a string only as escapes, so a raw newline or tab fails
    // the read.
    if (c < 0x20) return std::nullopt;
    if (c == '\\') {
      if (++pos_ >= text_.size()) return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!read_hex4(cp)) return std::nullopt;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;  // lone trailing surrogate
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            // A leading surrogate must be followed at once by the escape of its trailing half,
            // otherwise the string is refused.
            if (text_.substr(pos_, 2) != "\\u") return std::nullopt;
            pos_ += 2;
            if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: return std::nullopt;
      }
      continue;
    }
    if (c < 0x80) {
      // Copy the run of plain ASCII at once.
      std::size_t end = pos_ + 1;
      while (end < text_.size()) {
        const auto d = static_cast<unsigned char>(text_[end]);
        if (d == '"' || d == '\\' || d < 0x20 || d >= 0x80) break;
        ++end;
      }
      out.append(text_.substr(pos_, end - pos_));
      pos_ = end;
      continue;
    }
    std::size_t bad = 0;
    const std::size_t n = well_formed_length(text_, pos_, bad);
    if (n == 0) return std::nullopt;
    out.append(text_.substr(pos_, n));
    pos_ += n;
  }
}

// Walks the JSON grammar by hand before converting, because from_chars alone would also take forms
// such as "01", "1." or "inf".
std::optional<JsonNumber> JsonReader::read_number() {
  skip_whitespace();
  const std::size_t start = pos_;
  const bool negative = pos_ < text_.size() && text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= text_.size()) return std::nullopt;
  // A leading zero ends the integer part: "01" reads as 0 and leaves the 1 for the caller's next
  // read to refuse.
  if (text_[pos_] == '0') {
    ++pos_;
  } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  } else {
    return std::nullopt;
  }
  const std::size_t int_end = pos_;
  bool floating = false;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return std::nullopt;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    floating = true;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return std::nullopt;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    floating = true;
  }
  const std::string_view number = text_.substr(start, pos_ - start);
  JsonNumber out;
  if (!floating) {
    // from_chars takes no minus sign for an unsigned type, so the digits are converted alone and
    // the sign is applied afterwards.
    const std::size_t digits_start = start + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(text_.data() + digits_start, text_.data() + int_end, magnitude);
    if (r.ec == std::errc()) {
      if (!negative) {
        out.kind = JsonNumber::Kind::unsigned_integer;
        out.u = magnitude;
        return out;
      }
      constexpr std::uint64_t limit = std::uint64_t{1} << 63;
      if (magnitude != 0 && magnitude <= limit) {
        out.kind = JsonNumber::Kind::negative_integer;
        // 2^63 itself does not fit a signed 64-bit integer, so it cannot be cast and negated like
        // smaller magnitudes; -9223372036854775808 is mapped straight to the minimum.
        out.i = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
        return out;
      }
    }
    // "-0" and integers outside the 64-bit ranges are floating point.
  }
  out.kind = JsonNumber::Kind::floating;
  double d = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), d);
  // from_chars reports too large and too small alike: 1e400 fails the read, while 1e-400 becomes
  // zero with its sign kept.
  if (r.ec == std::errc::result_out_of_range) {
    if (!is_underflow(number)) return std::nullopt;  // too large for a double
    d = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || r.ptr != number.data() + number.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  out.d = d;
  return out;
}

std::optional<bool> JsonReader::read_bool() {
  skip_whitespace();
  if (text_.substr(pos_, 4) == "true") {
    pos_ += 4;
    return true;
  }
  if (text_.substr(pos_, 5) == "false") {
    pos_ += 5;
    return false;
  }
  return std::nullopt;
}

// Chooses the reader by the first character and calls itself for the members of objects and
// arrays. Skipped values are still checked, so a malformed string inside one fails the skip.
bool JsonReader::skip_value() {
  switch (peek()) {
    case '{': return read_json_object(*this, [this](const std::string&) { return skip_value(); });
    case '[': return read_json_array(*this, [this](std::size_t) { return skip_value(); });
    case '"': return read_string().has_value();
    case 't':
    case 'f': return read_bool().has_value();
    case 'n': return consume_null();
    // The end of the text also lands here and fails, since no number starts there.
    default: return read_number().has_value();
  }
}

std::optional<std::string> read_required_text(JsonReader& r) { return r.read_string(); }

// True with `out` empty means null was read; false also leaves `out` empty, but means that the
// value was neither null nor a valid string.
bool read_optional_text(JsonReader& r, std::optional<std::string>& out) {
  if (r.consume_null()) {
    out.reset();
    return true;
  }
  out = r.read_string();
  return out.has_value();
}

std::optional<std::uint64_t> read_unsigned(JsonReader& r, std::uint64_t max) {
  const std::optional<JsonNumber> n = r.read_number();
  // Judged by how the number is written: "5.0", "1e3" and "-0" are floating and refused though
  // their values are whole. `max` itself is allowed.
  if (!n || n->kind != JsonNumber::Kind::unsigned_integer || n->u > max) return std::nullopt;
  return n->u;
}

// Integers are accepted too, so "5" and "5.0" both succeed.
std::optional<double> read_double(JsonReader& r) {
  const std::optional<JsonNumber> n = r.read_number();
  if (!n) return std::nullopt;
  return n->as_double();
}

}  // namespace kelu::core
