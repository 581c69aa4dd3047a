// The JSON text helpers shared by the stores and the shell.

#include "core/json_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace kelu::core {
namespace {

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
  EXPECT_EQ(parsed["body"],
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace kelu::core
