// The stored response record: writer, text reader and value decoder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "response_display/stored_response.hpp"

namespace kelu::response_display {
namespace {

// The baseline record that write(), replacing() and without() build on, so a case differs from it
// only in the member under test. sizeBytes is 5 because the body "hello" has five bytes. The exact
// text in the first writer test spells out these values, so the two change together.
StoredResponseInfo sample() {
  StoredResponseInfo info;
  info.status = 200;
  info.statusText = "OK";
  info.ok = true;
  info.timeMs = 12.5;
  info.sizeBytes = 5;
  info.headers = {{"content-type", "text/plain"}};
  info.body = "hello";
  info.contentType = "text/plain";
  return info;
}

std::string write(const StoredResponseInfo& info) {
  std::string out;
  write_stored_response_info_json(info, out);
  return out;
}

// The parser reads one value and may stop before the text ends, so at_end() turns leftover
// characters into a failure. When the parse itself fails, info is already empty and is returned as
// it is.
std::optional<StoredResponseInfo> read_text(const std::string& text) {
  core::JsonReader r(text);
  std::optional<StoredResponseInfo> info = parse_stored_response_info(r);
  if (info && !r.at_end()) return std::nullopt;
  return info;
}

// nlohmann's parse() throws on malformed JSON, so text passed here must be well formed; a
// rejection then comes from the decoder. Parsing also folds repeated names into one, which is why
// repetition is tested through read_text() alone.
DecodeResult<StoredResponseInfo> decode(const std::string& text) {
  return stored_response_info_from_json(nlohmann::json::parse(text));
}

TEST(StoredResponseWriter, WritesCompactMembersInDeclarationOrder) {
  EXPECT_EQ(
      write(sample()),
      R"({"status":200,"statusText":"OK","ok":true,"timeMs":12.5,"sizeBytes":5,)"
      R"("headers":{"content-type":"text/plain"},"body":"hello","contentType":"text/plain"})");
}

TEST(StoredResponseWriter, EscapesOnlyQuoteBackslashAndControlCharacters) {
  StoredResponseInfo info = sample();
  info.body = "\xE3\x81\x93\xE3\x82\x93 / \x7F \x1B \x1F \" \\ \b\f\n\r";
  info.headers = {{"x", "a\tb"}};
  const std::string text = write(info);
  // The header value holds one tab byte, while this raw string holds a backslash and a "t", the
  // two characters of the escape.
  EXPECT_NE(text.find(R"("headers":{"x":"a\tb"})"), std::string::npos) << text;
  EXPECT_NE(
      text.find(
          "\"body\":\"\xE3\x81\x93\xE3\x82\x93 / \x7F \\u001b \\u001f \\\" \\\\ \\b\\f\\n\\r\""),
      std::string::npos)
      << text;
}

TEST(StoredResponseWriter, EmptyHeadersAndNonFiniteTime) {
  StoredResponseInfo info = sample();
  info.headers.clear();
  // JSON has no spelling for infinity, so the writer puts null. Both readers refuse a null timeMs,
  // so such a record cannot be read back, and the round-trip cases use finite times only.
  info.timeMs = std::numeric_limits<double>::infinity();
  const std::string text = write(info);
  EXPECT_NE(text.find(R"("timeMs":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("headers":{})"), std::string::npos);
}

TEST(StoredResponseWriter, HeaderFieldContinuesAnObjectOfTheCaller) {
  std::string out;
  core::JsonObjectWriter o(out);
  core::append_json_u64(o.member("status"), 204);
  // A vector of pairs is accepted as well as a HeaderMap. The comma before "headers" comes from
  // the object writer, which already holds "status"; closing the object stays with the caller.
  serialize_headers_field(o,
                          std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"a", "2"}});
  o.finish();
  EXPECT_EQ(out, R"({"status":204,"headers":{"A":"1","a":"2"}})");

  // With nothing written before it, the same call must not produce a leading comma.
  std::string alone;
  core::JsonObjectWriter first(alone);
  serialize_headers_field(first, HeaderMap{});
  first.finish();
  EXPECT_EQ(alone, R"({"headers":{}})");
}

TEST(StoredResponseCodec, RoundTripsThroughBothReaders) {
  std::vector<StoredResponseInfo> cases;
  cases.push_back(sample());
  StoredResponseInfo extremes;
  extremes.status = 65535;
  // 18446744073709551615 needs all 64 bits. A path through double, with its 53 bits of precision,
  // would round it.
  extremes.sizeBytes = std::numeric_limits<std::uint64_t>::max();
  // The sum is 0.30000000000000004, which needs 17 significant digits. Written shorter, it would
  // read back as a different double and fail the equality check.
  extremes.timeMs = 0.1 + 0.2;
  extremes.ok = false;
  // Names that differ only in case are separate headers, and an empty name with an empty value is
  // kept too.
  extremes.headers = {{"Content-Type", "a"}, {"content-type", "b"}, {"", ""}};
  // The explicit count is needed because the body starts with a zero byte, where a plain
  // conversion would stop. The literal spells 14 bytes, and the count of 15 takes in its
  // terminating zero, so the body also ends with one.
  extremes.body = std::string("\0\x01 \xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC", 15);
  cases.push_back(extremes);
  StoredResponseInfo tiny;
  // The smallest positive double; the case after it uses the largest finite one.
  tiny.timeMs = 5e-324;
  cases.push_back(tiny);
  StoredResponseInfo huge;
  huge.timeMs = 1.7976931348623157e308;
  cases.push_back(huge);
  StoredResponseInfo whole;
  whole.timeMs = 123456789012345680.0;
  cases.push_back(whole);
  StoredResponseInfo negative_zero;
  negative_zero.timeMs = -0.0;
  cases.push_back(negative_zero);

  for (const StoredResponseInfo& info : cases) {
    const std::string text = write(info);
    SCOPED_TRACE(text);
    const std::optional<StoredResponseInfo> from_text = read_text(text);
    ASSERT_TRUE(from_text);
    EXPECT_EQ(*from_text, info);
    // -0.0 == 0.0 is true, so the equality above would not notice a lost minus sign.
    EXPECT_EQ(std::signbit(from_text->timeMs), std::signbit(info.timeMs));
    const DecodeResult<StoredResponseInfo> from_value = decode(text);
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(from_value.value(), info);
  }
}

// One verdict serves both readers: accepted is what the text reader and the value decoder must
// each answer for text.
struct Case {
  const char* name;
  std::string text;
  bool accepted;
};

// member_text lands after all eight members, so an unknown name tests skipping and a known one,
// such as "status":201, tests repetition. It has to be a complete name and value without a comma
// of its own.
std::string with(const std::string& member_text) {
  // The sample record with one member written as given.
  return R"({"status":200,"statusText":"OK","ok":true,"timeMs":12.5,"sizeBytes":5,)"
         R"("headers":{},"body":"hello","contentType":"text/plain",)" +
         member_text + "}";
}

// Splices raw text over one member's value, so spellings such as 2e2, 200.0 or 1e400 reach the
// readers exactly as given; storing them in a JSON value first would lose the spelling. name has
// to be one of the sample's members.
std::string replacing(const std::string& name, const std::string& value) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(write(sample()));
  std::string text = j.dump();
  // dump() without indentation puts no space after the colon, so this key matches the text
  // exactly.
  const std::string key = "\"" + name + "\":";
  const std::size_t at = text.find(key) + key.size();
  std::size_t end = at;
  int depth = 0;
  bool in_string = false;
  // Walks from the start of the value to the comma or brace that ends it. For headers, the opening
  // brace raises depth to 1, quoted text is skipped, the closing brace returns depth to 0, and the
  // next comma stops the loop.
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (in_string) {
      // Steps over the escaped character, so an escaped quote does not end the string.
      if (c == '\\')
        ++end;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if (c == '}' || c == ']') {
      // A closing brace at depth 0 belongs to the record itself. The last member, contentType,
      // ends here because no comma follows it.
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0)
      break;
  }
  return text.substr(0, at) + value + text.substr(end);
}

std::string without(const std::string& name) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(write(sample()));
  j.erase(name);
  return j.dump();
}

// Cases on which both readers must agree. Integer members need an integer literal: 200.0 and 2e2
// are refused although they equal 200. The "Status" case overwrites the eight characters after the
// opening brace, leaving a record with an unknown member and no status. The array form lists the
// values in declaration order and must have exactly eight.
std::vector<Case> shared_cases() {
  return {
      {"sample", write(sample()), true},
      {"status 0", replacing("status", "0"), true},
      {"status 65535", replacing("status", "65535"), true},
      {"status 65536", replacing("status", "65536"), false},
      {"status -1", replacing("status", "-1"), false},
      {"status 200.0", replacing("status", "200.0"), false},
      {"status 2e2", replacing("status", "2e2"), false},
      {"status as text", replacing("status", R"("200")"), false},
      {"sizeBytes 0", replacing("sizeBytes", "0"), true},
      {"sizeBytes max", replacing("sizeBytes", "18446744073709551615"), true},
      {"sizeBytes max+1", replacing("sizeBytes", "18446744073709551616"), false},
      {"sizeBytes -1", replacing("sizeBytes", "-1"), false},
      {"sizeBytes 1.5", replacing("sizeBytes", "1.5"), false},
      {"timeMs integer", replacing("timeMs", "12"), true},
      {"timeMs exponent", replacing("timeMs", "1.25e1"), true},
      {"timeMs negative", replacing("timeMs", "-3"), true},
      {"timeMs text", replacing("timeMs", R"("12")"), false},
      {"ok as number", replacing("ok", "1"), false},
      {"statusText number", replacing("statusText", "1"), false},
      {"headers array", replacing("headers", "[]"), false},
      {"header value number", replacing("headers", R"({"a":1})"), false},
      {"header value null", replacing("headers", R"({"a":null})"), false},
      {"two header cases", replacing("headers", R"({"A":"1","a":"2"})"), true},
      {"unknown member dropped", with(R"("version":{"deep":[1,[2,{"x":null}]]})"), true},
      {"Status is not status", replacing("status", "200").replace(1, 8, "\"Status\""), false},
      {"array form", R"([200,"OK",true,12.5,5,{},"hello","text/plain"])", true},
      {"array form short", R"([200,"OK",true,12.5,5,{},"hello"])", false},
      {"array form long", R"([200,"OK",true,12.5,5,{},"hello","text/plain",1])", false},
      {"string", R"("response")", false},
      {"number", "5", false},
  };
}

TEST(StoredResponseCodec, AcceptsAndRejectsAlikeInBothReaders) {
  std::vector<Case> cases = shared_cases();
  // No member is optional and none may be null, so each of the eight adds two rejected cases.
  for (const char* member :
       {"status", "statusText", "ok", "timeMs", "sizeBytes", "headers", "body", "contentType"}) {
    cases.push_back({"null member", replacing(member, "null"), false});
    cases.push_back({"missing member", without(member), false});
  }
  for (const Case& c : cases) {
    // The generated cases share their names, so the text is needed to tell which member failed.
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    EXPECT_EQ(read_text(c.text).has_value(), c.accepted);
    EXPECT_EQ(static_cast<bool>(decode(c.text)), c.accepted);
  }
}

TEST(StoredResponseCodec, IntegerTimeReadsAsDouble) {
  const std::optional<StoredResponseInfo> info = read_text(replacing("timeMs", "12"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->timeMs, 12.0);
  // nlohmann stores 12 as an integer, not a floating-point value, so the decoder has to convert
  // it.
  const DecodeResult<StoredResponseInfo> decoded = decode(replacing("timeMs", "12"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value().timeMs, 12.0);
}

TEST(StoredResponseTextReader, RepeatedMemberFailsRepeatedHeaderKeepsTheLater) {
  EXPECT_FALSE(read_text(with(R"("status":201)")));
  const std::optional<StoredResponseInfo> info =
      read_text(replacing("headers", R"({"a":"1","a":"2"})"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->headers, (HeaderMap{{"a", "2"}}));
}

// 1e400 is beyond the largest double and must fail instead of becoming infinity, while 1e-400 is
// below the smallest and reads as zero. decode() cannot take the first case, because nlohmann's
// parse() throws on it.
TEST(StoredResponseTextReader, NumberTooLargeForADoubleFails) {
  EXPECT_FALSE(read_text(replacing("timeMs", "1e400")));
  const std::optional<StoredResponseInfo> tiny = read_text(replacing("timeMs", "1e-400"));
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->timeMs, 0.0);
}

// ok is not worked out from the status: false next to 200 is kept.
TEST(StoredResponseTextReader, OkStaysAsGiven) {
  const std::optional<StoredResponseInfo> info = read_text(replacing("ok", "false"));
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->ok);
  EXPECT_EQ(info->status, 200);
}

TEST(StoredResponseTextReader, OptionalResponseReadsNullAsAbsent) {
  core::JsonReader r(" null");
  // Starts filled, so the test shows that null clears an earlier value. The return value reports
  // only whether parsing worked; absence is reported through out.
  std::optional<StoredResponseInfo> out = sample();
  EXPECT_TRUE(parse_optional_stored_response_info(r, out));
  EXPECT_FALSE(out);
  core::JsonReader bad("nul");
  EXPECT_FALSE(parse_optional_stored_response_info(bad, out));
}

TEST(StoredResponseValueDecoder, MessagesNameTheProblem) {
  EXPECT_EQ(decode(without("headers")).error(), "missing field `headers`");
  EXPECT_EQ(decode(replacing("status", "70000")).error(),
            "invalid value: integer `70000`, expected u16");
  // The length is judged before the element types: 2 is no valid statusText, yet the message is
  // about the length.
  EXPECT_EQ(decode(R"([1,2])").error(),
            "invalid length 2, expected struct StoredResponseInfo with 8 elements");
}

TEST(StoredResponseValueDecoder, IllFormedTextBecomesReplacementCharacter) {
  nlohmann::json value = nlohmann::json::parse(write(sample()));
  // Set on the parsed value because nlohmann's parse() rejects ill-formed UTF-8. Each of the three
  // bytes becomes its own replacement character, so the 5-byte body grows to 11 bytes.
  value["body"] = std::string("a\xED\xA0\x80z");  // an encoded lone surrogate
  const DecodeResult<StoredResponseInfo> decoded = stored_response_info_from_json(value);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value().body, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
}

}  // namespace
}  // namespace kelu::response_display
