// The JSON text helpers shared by the stores and the shell.

#include "core/json_text.hpp"

#include "core/reply.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace kelu::core {
namespace {

// Checks three text helpers by exact output: putting attached strings into a reply's JSON text,
// replacing lone surrogate escapes in raw JSON, and writing one string as a JSON literal. Bytes
// that are not valid UTF-8 must come out as U+FFFD, so that the result can still be parsed.
TEST(ReplyText, PutsTheAttachedStringsInPlaceAndKeepsTheMemberOrder) {
  Reply r = Reply::success_text(R"({"z":1,"body":"","list":[{"b":""},{"b":""}],"a":true})");
  // The length is given because the text holds a NUL, at which a plain literal would end; all 17
  // bytes must arrive.
  r.attached.push_back({{"body"}, std::string("line\n\"quoted\"\0end", 17)});
  // Array positions are written as decimal strings in the path. Entry 1 is attached before entry
  // 0, so the order of attaching need not follow the text.
  r.attached.push_back({{"list", "1", "b"}, "second"});
  r.attached.push_back({{"list", "0", "b"}, "bad \xC3 byte"});
  EXPECT_EQ(r.json_text(), R"({"z":1,"body":"line\n\"quoted\"\u0000end","list":[{"b":"bad )"
                           "\xEF\xBF\xBD"
                           R"( byte"},)"
                           R"({"b":"second"}],"a":true})");
  r.attached.clear();
  EXPECT_EQ(r.json_text(), *r.text);
}

TEST(LoneSurrogateEscapes, AreReplacedAndEverythingElseKept) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":"x\ud800y"})", R"({"a":"x\ufffdy"})"},
      {R"({"a":"\udc00"})", R"({"a":"\ufffd"})"},
      {R"({"a":"\uD83D\uDE00"})", R"({"a":"\uD83D\uDE00"})"},
      {R"({"a":"\ud83d\u0041"})", R"({"a":"\ufffd\u0041"})"},
      {R"({"a":"\\ud800"})", R"({"a":"\\ud800"})"},
      {R"({"a":"\\\ud800"})", R"({"a":"\\\ufffd"})"},
      {R"({"a":"\ud800)", R"({"a":"\ufffd)"},
      {R"({"a":"plain \n"})", R"({"a":"plain \n"})"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(replace_lone_surrogate_escapes(in), out) << in;
  }
  // The result parses, with the character replaced.
  const nlohmann::json parsed =
      nlohmann::json::parse(replace_lone_surrogate_escapes(R"({"body":"a\ud800b"})"));
  // The literal is split because b is a hex digit and would be read as part of \xBD.
  EXPECT_EQ(parsed["body"],
            "a\xEF\xBF\xBD"
            "b");
}

TEST(JsonString, EscapesOnlyWhatMustBeEscapedAroundPlainRuns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\"\"", R"("\"\"")"},
      {"line\nnext\ttab\r\b\f", R"("line\nnext\ttab\r\b\f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f end", R"("\u001f end")"},
      {"caf\xC3\xA9 ok", "\"caf\xC3\xA9 ok\""},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
      {"\x7f del", "\"\x7f del\""},
  };
  for (const auto& [in, out] : cases) {
    std::string written;
    append_json_string(written, in);
    EXPECT_EQ(written, out) << in;
    // Whatever is written reads back as the valid text.
    EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(),
              nlohmann::json::parse(out).get<std::string>());
  }
}

}  // namespace
}  // namespace kelu::core
