// The shared UTF-8 encoder, decoder, validator and repair.

#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/json_text.hpp"

namespace kelu::core {
namespace {

// Checks the encoder and decoder against each other over the whole code point range, then the
// decoder, validator and repair on ill-formed bytes. They share one rule: an ill-formed stretch is
// measured as its maximal subpart, the longest start that could still have become a character, and
// each such part turns into one U+FFFD.
const std::string fffd(utf8_replacement);

TEST(Utf8, EncodesAtEveryLengthBoundary) {
  struct Case {
    std::uint32_t cp;
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    // Starts with a character in place, to show that the encoder appends and does not overwrite.
    std::string out = "x";
    append_utf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.cp;
  }
}

TEST(Utf8, DecodesEveryScalarValueItEncodes) {
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::string bytes;
    append_utf8(bytes, cp);
    // No code point has this value, so a decoder that leaves it untouched cannot pass by chance.
    std::uint32_t back = 0xFFFFFFFF;
    std::size_t bad = 0;
    const std::size_t n = decode_utf8(bytes, 0, back, bad);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    // The encoder writes surrogates as three bytes without refusing them; it is the decoder that
    // rejects them, with length 0 and only the first byte counted as bad.
    if (surrogate) {
      ASSERT_EQ(n, 0u) << std::hex << cp;  // encoded surrogates are ill-formed
      ASSERT_EQ(bad, 1u) << std::hex << cp;
    } else {
      ASSERT_EQ(n, bytes.size()) << std::hex << cp;
      ASSERT_EQ(back, cp);
    }
    ASSERT_EQ(is_valid_utf8(bytes), !surrogate) << std::hex << cp;
  }
}

TEST(Utf8, IllFormedSubpartLengths) {
  // bad is how many bytes to skip before decoding again. E2 82 41 gives 2, since E2 82 is a good
  // start and 41 cannot continue it. E0 9F 80 gives 1, since E0 must be followed by A0 to BF and
  // so stands alone.
  struct Case {
    std::string bytes;  // decoded at 0
    std::size_t bad;
  } cases[] = {
      {"\x80", 1},         {"\xBF\x80", 1},         {"\xC0\xAF", 1},  // continuation, overlong lead
      {"\xC1\xBF", 1},     {"\xF5\x80", 1},         {"\xFF", 1},
      {"\xC2", 1},         {"\xC2\x41", 1},         {"\xE0\x9F\x80", 1},      // overlong 3-byte
      {"\xE0\xA0", 2},     {"\xE2\x82\x41", 2},     {"\xED\xA0\x80", 1},      // surrogate
      {"\xED\x9F", 2},     {"\xF0\x8F\x80\x80", 1}, {"\xF4\x90\x80\x80", 1},  // past U+10FFFF
      {"\xF0\x9F\x98", 3}, {"\xF1\x80\x80\x41", 3},
  };
  for (const auto& c : cases) {
    std::uint32_t cp = 0;
    std::size_t bad = 0;
    EXPECT_EQ(decode_utf8(c.bytes, 0, cp, bad), 0u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(bad, c.bad) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, RepairReplacesEachMaximalSubpart) {
  // valid_prefix counts the bytes before the first ill-formed one: 3 + 2 + 1 + 4 = 10 for the
  // whole third text. In the long example F1 80 80, E1 80 and C2 are three separate subparts,
  // hence three replacements before the b.
  struct Case {
    std::string in, out;
    std::size_t valid_prefix;
  } cases[] = {
      {"", "", 0},
      {"plain", "plain", 5},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", 10},
      {"a\xFF"
       "b",
       "a" + fffd + "b", 1},
      {"\xE2\x82", fffd, 0},
      {"\xE2\x82"
       "a",
       fffd + "a", 0},
      {"\xC0\xAF", fffd + fffd, 0},
      {"\xED\xA0\x80", fffd + fffd + fffd, 0},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, 0},
      // Unicode's own example of the recommended practice.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + fffd + fffd + fffd + "b" + fffd + "c" + fffd + fffd + "d", 1},
      {std::string("\0\xC3\xA9\xC3", 4), std::string(1, '\0') + "\xC3\xA9" + fffd, 3},
  };
  for (const auto& c : cases) {
    const std::string label = testing::PrintToString(c.in);
    EXPECT_EQ(to_valid_utf8(c.in), c.out) << label;
    EXPECT_EQ(valid_utf8_prefix(c.in), c.valid_prefix) << label;
    // Text is valid exactly when the repair leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << label;
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.in))) << label;
  }
}

}  // namespace
}  // namespace kelu::core
