// The line format of request_logs.jsonl: writer, timestamp and the line reader.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "request_log/log_format.hpp"

namespace kelu::request_log {
namespace {

// Checks the log's line format from both sides: entries are written and compared with exact text,
// and lines are read back, whole or damaged. sample() and sample_line are the same entry as a
// value and as text, and the other cases are made by changing one of them. The reader is strict
// about a single line but lenient about a file, where a line that does not parse is skipped and
// the rest is kept. The writer adds no line ending, so the file tests supply their own.
RequestLogEntry sample() {
  RequestLogEntry e;
  e.timestampUtc = "2026-12-14T12:00:00.123456700+00:00";
  e.method = "GET";
  e.url = "https://example.test/a?b=c";
  e.status = 200;
  e.statusText = "OK";
  e.timeMs = 12.5;
  e.sizeBytes = 5;
  e.clientIp = "203.0.113.9";
  // Left empty while the label is set, so that the sample covers an optional member both with and
  // without a value.
  e.userId = std::nullopt;
  e.userLabel = "Member";
  e.useProxy = false;
  e.error = std::nullopt;
  return e;
}

std::string line_of(const RequestLogEntry& e) {
  std::string out;
  write_request_log_entry_json(e, out);
  return out;
}

// The order of the members is part of the format: it is also the order in which the array form of
// a line is read.
const std::string sample_line =
    R"({"timestampUtc":"2026-12-14T12:00:00.123456700+00:00","method":"GET",)"
    R"("url":"https://example.test/a?b=c","status":200,"statusText":"OK","timeMs":12.5,)"
    R"("sizeBytes":5,"clientIp":"203.0.113.9","userId":null,"userLabel":"Member",)"
    R"("useProxy":false,"error":null})";

// An empty optional is written as null and not left out, so every line has all twelve members.
TEST(RequestLogLine, IsWrittenCompactWithEveryMember) { EXPECT_EQ(line_of(sample()), sample_line); }

TEST(RequestLogLine, TextsKeepUtf8AndEscapeOnlyWhatJsonNeeds) {
  RequestLogEntry e = sample();
  e.url = "http://x/\xE6\x97\xA5?a=\"b\"\\";
  e.error = "NetworkError: a\tb\x1B\x7F/";
  const std::string line = line_of(e);
  EXPECT_NE(line.find("\"url\":\"http://x/\xE6\x97\xA5?a=\\\"b\\\"\\\\\""), std::string::npos)
      << line;
  EXPECT_NE(line.find("\"error\":\"NetworkError: a\\tb\\u001b\x7F/\""), std::string::npos) << line;
  // A raw newline would split the entry into two unreadable lines.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(RequestLogLine, IllFormedTextIsWrittenAsReplacementSoTheLineStaysReadable) {
  RequestLogEntry e = sample();
  // FF cannot occur in UTF-8. The writer replaces it, so this text does not come back unchanged,
  // but the rest of the entry survives.
  e.statusText = "Bad \xFF reason";
  const std::optional<RequestLogEntry> back = parse_request_log_line(line_of(e));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->statusText, "Bad \xEF\xBF\xBD reason");
}

TEST(RequestLogLine, RoundTrips) {
  std::vector<RequestLogEntry> cases = {sample()};
  RequestLogEntry failure = sample();
  failure.status = 0;
  failure.statusText.clear();
  failure.sizeBytes = 0;
  // Has enough digits to show whether the writer shortens a double; the comparison below is for
  // equality.
  failure.timeMs = 20001.234567891;
  failure.clientIp.reset();
  failure.userId = "+989120000000";
  failure.userLabel = "\xD0\x98\xD0\xBC\xD1\x8F";
  failure.error = "RequestCancelled";
  cases.push_back(failure);
  RequestLogEntry extremes = sample();
  // The largest 16-bit value; 70000 is refused in the reading rules.
  extremes.status = 65535;
  // Must stay an integer all the way, since a double cannot hold this value exactly.
  extremes.sizeBytes = std::numeric_limits<std::uint64_t>::max();
  extremes.timeMs = 1e-7;
  extremes.useProxy = true;
  cases.push_back(extremes);
  for (const RequestLogEntry& e : cases) {
    const std::string line = line_of(e);
    const std::optional<RequestLogEntry> back = parse_request_log_line(line);
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(*back, e) << line;
  }
}

TEST(RequestLogLine, NonFiniteTimeIsWrittenAsNullAndNotReadBack) {
  RequestLogEntry e = sample();
  // JSON has no notation for NaN. The null in its place keeps the line valid JSON, but timeMs
  // needs a number, so the reader refuses the entry.
  e.timeMs = std::numeric_limits<double>::quiet_NaN();
  const std::string line = line_of(e);
  EXPECT_NE(line.find(R"("timeMs":null)"), std::string::npos);
  EXPECT_FALSE(parse_request_log_line(line));
}

// `value` is JSON text, so a string needs its own quotes: "12" with them is text, without them a
// number. The ordered type keeps the members in their written order.
std::string replacing(const std::string& member, const std::string& value) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(sample_line);
  j[member] = nlohmann::ordered_json::parse(value);
  return j.dump();
}

std::string without(const std::string& member) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(sample_line);
  j.erase(member);
  return j.dump();
}

// A line with only the required members.
std::string minimal(const std::string& status, const std::string& size) {
  // Pastes the numbers in as they are spelled. Going through replacing() would rewrite them: 2e2
  // would come out as 200.0, and 18446744073709551616 as a rounded floating-point number.
  return R"({"timestampUtc":"t","method":"GET","url":"u","status":)" + status +
         R"(,"statusText":"","timeMs":1,"sizeBytes":)" + size + R"(,"useProxy":false})";
}

TEST(RequestLogLine, ReadingRules) {
  struct Case {
    std::string name;
    std::string line;
    bool read;
  };
  // A line is one JSON value with nothing but blanks around it. Unknown members are ignored, but a
  // known one given twice is refused. status and sizeBytes must be spelled as integers within
  // their range, so 200.0 fails although its value would fit, while timeMs takes either form. An
  // array is accepted only with exactly twelve elements.
  std::vector<Case> cases = {
      {"sample", sample_line, true},
      {"extra member", sample_line.substr(0, sample_line.size() - 1) + R"(,"extra":{"a":[1,{}]}})",
       true},
      {"member twice", sample_line.substr(0, sample_line.size() - 1) + R"(,"status":200})", false},
      {"followed by text", sample_line + " x", false},
      {"followed by blanks", " \t" + sample_line + "  \t", true},
      {"followed by a carriage return", sample_line + "\r", true},
      {"status 70000", replacing("status", "70000"), false},
      {"status 200.0", minimal("200.0", "0"), false},
      {"status -1", replacing("status", "-1"), false},
      {"status 2e2", minimal("2e2", "0"), false},
      {"sizeBytes max", replacing("sizeBytes", "18446744073709551615"), true},
      {"sizeBytes max+1", minimal("200", "18446744073709551616"), false},
      {"timeMs integer", replacing("timeMs", "12"), true},
      {"timeMs null", replacing("timeMs", "null"), false},
      {"timeMs text", replacing("timeMs", R"("12")"), false},
      {"useProxy number", replacing("useProxy", "0"), false},
      {"useProxy null", replacing("useProxy", "null"), false},
      {"method null", replacing("method", "null"), false},
      {"clientIp number", replacing("clientIp", "1"), false},
      {"error text", replacing("error", R"("NetworkError: x")"), true},
      {"userId missing", without("userId"), true},
      {"every optional missing", minimal("200", "0"), true},
      {"array of twelve", R"(["t","GET","u",200,"OK",1.5,5,null,null,null,false,null])", true},
      {"array of eleven", R"(["t","GET","u",200,"OK",1.5,5,null,null,null,false])", false},
      {"array of thirteen", R"(["t","GET","u",200,"OK",1.5,5,null,null,null,false,null,1])", false},
      {"empty", "", false},
      {"blanks", "   \t ", false},
      {"truncated", sample_line.substr(0, 60), false},
      {"other text", "hello", false},
      {"a number", "5", false},
  };
  // Removes one required member at a time. The four not listed here, clientIp, userId, userLabel
  // and error, may be missing.
  for (const char* required : {"timestampUtc", "method", "url", "status", "statusText", "timeMs",
                               "sizeBytes", "useProxy"}) {
    cases.push_back({std::string("without ") + required, without(required), false});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(parse_request_log_line(c.line).has_value(), c.read) << c.name << ": " << c.line;
  }
  // A missing optional reads as empty and does not disturb the member after it.
  const std::optional<RequestLogEntry> missing_user = parse_request_log_line(without("userId"));
  ASSERT_TRUE(missing_user);
  EXPECT_FALSE(missing_user->userId);
  EXPECT_EQ(missing_user->userLabel, "Member");
}

TEST(RequestLogFile, SplitsLinesAndSkipsTheUnreadable) {
  RequestLogEntry a = sample();
  a.url = "a";
  RequestLogEntry b = sample();
  b.url = "b";
  RequestLogEntry c = sample();
  c.url = "c";
  // Eight lines, of which three can be read. The blank ones, the plain text, the entry cut after
  // 40 characters and the bytes FF FE are skipped, and the last line counts although it ends
  // without a newline.
  const std::string text = line_of(a) + "\r\n\r\n   \nnot json\n" + line_of(b) + "\n" +
                           line_of(b).substr(0, 40) + "\n\xFF\xFE\n" + line_of(c) + "\r";
  const std::vector<RequestLogEntry> entries = parse_request_log(text);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].url, "a");
  EXPECT_EQ(entries[1].url, "b");
  EXPECT_EQ(entries[2].url, "c");

  // Takes entries from the end, newest first. The limit counts readable entries only: two
  // unreadable lines lie between c and b, and b is still returned.
  const std::vector<RequestLogEntry> newest = newest_request_log_entries(text, 2);
  ASSERT_EQ(newest.size(), 2u);
  EXPECT_EQ(newest[0].url, "c");
  EXPECT_EQ(newest[1].url, "b");
  EXPECT_TRUE(newest_request_log_entries(text, 0).empty());
  // A limit above the number of entries returns what there is.
  EXPECT_EQ(newest_request_log_entries(text, 10).size(), 3u);
  EXPECT_TRUE(parse_request_log("").empty());
}

TEST(RequestLogFile, CrLfEndingsReadLikeLf) {
  const std::string lf = line_of(sample()) + "\n" + line_of(sample()) + "\n";
  const std::string crlf = line_of(sample()) + "\r\n" + line_of(sample()) + "\r\n";
  EXPECT_EQ(parse_request_log(lf), parse_request_log(crlf));
  // Equality alone would also hold if both texts gave no entries.
  EXPECT_EQ(parse_request_log(crlf).size(), 2u);
}

TEST(RequestLogTimestamp, FractionHasTheFewestExactDigits) {
  using namespace std::chrono;
  // A whole second, so that the fraction in each expected text comes from `sub` alone.
  const sys_seconds base{seconds(1797249600)};  // 2026-12-14T12:00:00Z
  struct Case {
    nanoseconds sub;
    const char* text;
  };
  // The fraction has none, three, six or nine digits, whichever is the shortest that loses
  // nothing. 5 ms is padded to .005 and 120 ms keeps its zero as .120, while 123456700 ns needs
  // all nine because six would drop the 700.
  for (const Case& c : {Case{nanoseconds(0), "2026-12-14T12:00:00+00:00"},
                        Case{milliseconds(5), "2026-12-14T12:00:00.005+00:00"},
                        Case{milliseconds(120), "2026-12-14T12:00:00.120+00:00"},
                        Case{microseconds(123456), "2026-12-14T12:00:00.123456+00:00"},
                        Case{nanoseconds(123456700), "2026-12-14T12:00:00.123456700+00:00"},
                        Case{nanoseconds(1), "2026-12-14T12:00:00.000000001+00:00"}}) {
    // The sum is in nanoseconds and is cast to the clock's own unit; the 1 ns case therefore needs
    // a clock that counts nanoseconds.
    EXPECT_EQ(format_timestamp_utc(system_clock::time_point(
                  duration_cast<system_clock::duration>(base.time_since_epoch() + c.sub))),
              c.text);
  }
  EXPECT_EQ(format_timestamp_utc(system_clock::time_point(seconds(0))),
            "1970-01-01T00:00:00+00:00");
}

}  // namespace
}  // namespace kelu::request_log
