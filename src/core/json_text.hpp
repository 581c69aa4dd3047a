#pragma once
// The compact JSON text of the native store files and of the replies built from their records: a
// writer with the files' exact forms and a strict reader that reads records straight out of the
// text. Both stores (the request log and the response display file) and the shell use them.
//
// Why not nlohmann::json here: its objects sort their keys, while the files and replies keep
// each record's member order; its dump throws on ill-formed UTF-8, where these texts carry
// U+FFFD; and its parser keeps the last of repeated members, where the store readers refuse
// them, and builds a whole tree before a record is checked. Command arguments, which have no
// fixed form, are read with nlohmann::json.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/utf8.hpp"

namespace kelu::core {

// --- UTF-8 ---------------------------------------------------------------------------------

// The longest prefix of at most `max_bytes` bytes that does not split a character of the
// (valid UTF-8) text.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);

// JSON text in which every \u escape of a surrogate that is not part of a pair is replaced by the
// escape of U+FFFD. Page scripts may hand over such strings (JavaScript strings are UTF-16), and a
// strict parser would otherwise refuse the whole message. Everything else is copied unchanged.
std::string replace_lone_surrogate_escapes(std::string_view json_text);

// --- Writer --------------------------------------------------------------------------------

// A JSON string: only the quotation mark, the backslash and characters below U+0020 escaped;
// everything else as raw UTF-8. Ill-formed UTF-8 in `text` is written as U+FFFD, so the output
// is always valid UTF-8.
void append_json_string(std::string& out, std::string_view text);
// A number that reads back as the same double; `null` when it is not finite.
void append_json_double(std::string& out, double value);
void append_json_u64(std::string& out, std::uint64_t value);
void append_json_bool(std::string& out, bool value);
void append_json_optional_string(std::string& out, const std::optional<std::string>& text);

// The writing state of one object: the buffer and whether a member was written yet.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
  // Writes the separator and `"name":`; the caller then appends the value to buffer().
  std::string& member(std::string_view name) {
    if (has_member_) out_.push_back(',');
    has_member_ = true;
    append_json_string(out_, name);
    out_.push_back(':');
    return out_;
  }
  std::string& buffer() { return out_; }
  bool has_member() const { return has_member_; }
  void finish() { out_.push_back('}'); }

 private:
  std::string& out_;
  bool has_member_ = false;
};

// --- Reader --------------------------------------------------------------------------------

struct JsonNumber {
  enum class Kind { unsigned_integer, negative_integer, floating };
  Kind kind = Kind::unsigned_integer;
  std::uint64_t u = 0;  // unsigned_integer
  std::int64_t i = 0;   // negative_integer
  double d = 0;         // floating
  double as_double() const {
    switch (kind) {
      case Kind::unsigned_integer: return static_cast<double>(u);
      case Kind::negative_integer: return static_cast<double>(i);
      case Kind::floating: break;
    }
    return d;
  }
};

// Strict standard JSON: only space, tab, line feed and carriage return between tokens, no
// comments, no trailing commas. Nesting is bounded so that no input can exhaust the stack; the
// store records themselves stand at most five levels deep.
class JsonReader {
 public:
  static constexpr int max_depth = 128;

  explicit JsonReader(std::string_view text) : text_(text) {}

  void skip_whitespace();
  // The next significant byte, or '\0' at the end of the text.
  char peek();
  bool at_end();
  // Consumes `c` after whitespace when it is next.
  bool consume(char c);
  // Consumes the literal `null` when it is next.
  bool consume_null();

  std::optional<std::string> read_string();
  std::optional<JsonNumber> read_number();
  std::optional<bool> read_bool();
  // Reads and drops any well-formed value.
  bool skip_value();

  // Containers: enter_* consumes the opening bracket and counts the depth; the loop helpers
  // below use them.
  bool enter(char open);
  void leave() { --depth_; }

  std::size_t position() const { return pos_; }

 private:
  bool read_hex4(std::uint32_t& value);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Reads an object member by member: `on_member(name)` reads the value (it returns false to fail).
template <class OnMember>
bool read_json_object(JsonReader& r, OnMember&& on_member) {
  if (!r.enter('{')) return false;
  if (!r.consume('}')) {
    for (;;) {
      std::optional<std::string> name = r.read_string();
      if (!name || !r.consume(':')) return false;
      if (!on_member(*name)) return false;
      if (r.consume(',')) continue;
      if (r.consume('}')) break;
      return false;
    }
  }
  r.leave();
  return true;
}

// Reads an array element by element: `on_element(index)` reads the value.
template <class OnElement>
bool read_json_array(JsonReader& r, OnElement&& on_element) {
  if (!r.enter('[')) return false;
  if (!r.consume(']')) {
    for (std::size_t index = 0;; ++index) {
      if (!on_element(index)) return false;
      if (r.consume(',')) continue;
      if (r.consume(']')) break;
      return false;
    }
  }
  r.leave();
  return true;
}

// A record in object form (members matched by exact name, other names dropped with their
// values, a repeated member fails, every required member must appear) or in array form (exactly
// N values in declaration order). `read_field(i)` reads the value of member i; optional members
// accept `null` there.
template <std::size_t N, class ReadField>
bool read_json_record(JsonReader& r, const std::array<std::string_view, N>& names,
                      std::uint32_t required_mask, ReadField&& read_field) {
  static_assert(N <= 32);
  const char c = r.peek();
  if (c == '{') {
    std::uint32_t seen = 0;
    const bool ok = read_json_object(r, [&](const std::string& name) {
      for (std::size_t i = 0; i < N; ++i) {
        if (names[i] != name) continue;
        if ((seen & (1u << i)) != 0) return false;
        seen |= 1u << i;
        return static_cast<bool>(read_field(i));
      }
      return r.skip_value();
    });
    return ok && (seen & required_mask) == required_mask;
  }
  if (c == '[') {
    std::size_t count = 0;
    const bool ok = read_json_array(r, [&](std::size_t index) {
      if (index >= N) return false;
      ++count;
      return static_cast<bool>(read_field(index));
    });
    return ok && count == N;
  }
  return false;
}

// The readers of the record members shared by both stores.
std::optional<std::string> read_required_text(JsonReader& r);
// `null` gives an absent text.
bool read_optional_text(JsonReader& r, std::optional<std::string>& out);
// An integer written without fraction or exponent, within [0, max].
std::optional<std::uint64_t> read_unsigned(JsonReader& r, std::uint64_t max);
// Any number, integer or not.
std::optional<double> read_double(JsonReader& r);

}  // namespace kelu::core
