// The display records: entry, failed request, store file and snapshot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "response_display/records.hpp"

namespace kelu::response_display {
namespace {

// Two raw literals that the compiler joins into one JSON object. It is parsed on its own in the
// round trip and pasted into larger texts as the value of "response", so it has to remain a
// complete object without surrounding text.
constexpr const char* response_text =
    R"({"status":200,"statusText":"OK","ok":true,"timeMs":12.5,"sizeBytes":5,)"
    R"("headers":{"content-type":"text/plain"},"body":"hello","contentType":"text/plain"})";

std::string entry_text(const ResponseDisplayEntry& entry) {
  std::string out;
  write_response_display_entry_json(entry, out);
  return out;
}

// The entry text is pasted in unchecked, so a case can pass a damaged entry and leave the store
// around it well-formed. A refusal then comes from the entry alone.
std::string store_with_entry(const std::string& entry) {
  return R"({"day":"2026-12-14","order":["k"],"entries":{"k":)" + entry + "}}";
}

TEST(DisplayRecordsWriter, EmptyEntryAndEmptySnapshot) {
  // All four members are written even when unset, with null for the three optional ones.
  EXPECT_EQ(entry_text({}),
            R"({"response":null,"errorMessage":null,"failedRequest":null,"cancelled":false})");
  // A snapshot carries order and entries but no day; only the store has one.
  EXPECT_EQ(display_store_snapshot_to_json({}), R"({"order":[],"entries":{}})");
  DisplayStore store;
  store.day = "2026-12-14";
  EXPECT_EQ(display_store_to_json(store), R"({"day":"2026-12-14","order":[],"entries":{}})");
}

TEST(DisplayRecordsWriter, FullStoreText) {
  DisplayStore store;
  store.day = "2026-12-14";
  // The second key has no entry. The writer puts out order and entries as they stand and doesn't
  // match one against the other. The quotes in the key also show that keys are escaped.
  store.order = {"tab:1", "request:\"2\""};
  ResponseDisplayEntry entry;
  entry.errorMessage = "NetworkError: \t\x1F \xE6\x97\xA5";
  entry.failedRequest = StoredFailedRequest{"GET", "http://a/"};
  entry.cancelled = true;
  store.entries["tab:1"] = entry;
  EXPECT_EQ(display_store_to_json(store),
            R"({"day":"2026-12-14","order":["tab:1","request:\"2\""],"entries":{"tab:1":)"
            R"({"response":null,"errorMessage":"NetworkError: \t\u001f )"
            "\xE6\x97\xA5"
            R"(","failedRequest":{"method":"GET","url":"http://a/"},"cancelled":true}}})");
}

TEST(DisplayRecordsCodec, StoreRoundTrips) {
  DisplayStore store;
  store.day = "2026-12-14";
  // The repeated "a" and the empty key must survive the trip, as must the entry "orphan" below,
  // which order doesn't name. Neither writing nor reading may tidy up the store.
  store.order = {"a", "b", "a", ""};
  ResponseDisplayEntry with_response;
  core::JsonReader r(response_text);
  with_response.response = parse_stored_response_info(r);
  // Checked at once, because an unread response would be stored as absent and the round trip would
  // pass without testing it.
  ASSERT_TRUE(with_response.response);
  store.entries["a"] = with_response;
  ResponseDisplayEntry failed;
  failed.errorMessage = "boom";
  failed.failedRequest = StoredFailedRequest{"POST", "https://x/?q=\xE2\x9C\x93"};
  store.entries[""] = failed;
  store.entries["orphan"] = ResponseDisplayEntry{};
  const std::optional<DisplayStore> back = parse_display_store(display_store_to_json(store));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, store);
}

// Shared by both tables below. In the first, text is a whole store file; in the second, only one
// entry.
struct Case {
  const char* name;
  std::string text;
  bool accepted;
};

// The reader takes strict JSON: whitespace may surround the value, but a byte-order mark, a
// comment, a trailing comma, a second value, or ill-formed UTF-8 makes the whole text unreadable.
// Nesting is bounded: 100 levels in an unknown member pass, while 200000 must end in a refusal and
// not in a stack overflow.
TEST(DisplayStoreTextReader, AcceptsAndRejects) {
  const std::string good = store_with_entry(R"({"cancelled":true})");
  const std::vector<Case> cases = {
      {"minimal entry", good, true},
      {"whitespace around", " \t\r\n" + good + " \r\n\t ", true},
      {"trailing garbage", good + "x", false},
      {"two values", good + good, false},
      {"byte-order mark", "\xEF\xBB\xBF" + good, false},
      {"empty", "", false},
      {"comment", "/*c*/" + good, false},
      {"trailing comma", R"({"day":"d","order":[],"entries":{},})", false},
      {"trailing comma in array", R"({"day":"d","order":["a",],"entries":{}})", false},
      {"single quotes", R"({'day':"d","order":[],"entries":{}})", false},
      {"extra top-level member", R"({"version":3,"day":"d","order":[],"entries":{}})", true},
      {"order twice", R"({"day":"d","order":[],"order":[],"entries":{}})", false},
      {"missing day", R"({"order":[],"entries":{}})", false},
      {"null day", R"({"day":null,"order":[],"entries":{}})", false},
      {"order of numbers", R"({"day":"d","order":[1],"entries":{}})", false},
      {"entries as array", R"({"day":"d","order":[],"entries":[]})", false},
      {"store as array", R"(["d",["k"],{}])", true},
      {"store array short", R"(["d",["k"]])", false},
      {"entry without cancelled", store_with_entry(R"({"errorMessage":"x"})"), false},
      {"cancelled null", store_with_entry(R"({"cancelled":null})"), false},
      {"cancelled number", store_with_entry(R"({"cancelled":0})"), false},
      {"errorMessage null", store_with_entry(R"({"errorMessage":null,"cancelled":false})"), true},
      {"errorMessage number", store_with_entry(R"({"errorMessage":1,"cancelled":false})"), false},
      {"entry array", store_with_entry("[null,null,null,true]"), true},
      {"entry array short", store_with_entry("[null,null,null]"), false},
      {"entry array long", store_with_entry("[null,null,null,true,1]"), false},
      {"entry cancelled twice", store_with_entry(R"({"cancelled":true,"cancelled":true})"), false},
      {"failedRequest array", store_with_entry(R"([null,null,["GET","u"],false])"), true},
      {"failedRequest object",
       store_with_entry(R"({"failedRequest":{"method":"GET","url":"u","x":1},"cancelled":false})"),
       true},
      {"failedRequest without url",
       store_with_entry(R"({"failedRequest":{"method":"GET"},"cancelled":false})"), false},
      {"failedRequest array long", store_with_entry(R"([null,null,["GET","u","v"],false])"), false},
      {"response object",
       store_with_entry(std::string(R"({"response":)") + response_text + R"(,"cancelled":false})"),
       true},
      {"response bad header",
       store_with_entry(R"({"response":[200,"OK",true,1,5,{"a":1},"b","c"],"cancelled":false})"),
       false},
      {"escaped member name", store_with_entry(R"({"cancell\u0065d":true})"), true},
      {"lone surrogate escape", store_with_entry(R"({"errorMessage":"\ud800","cancelled":true})"),
       false},
      {"surrogate pair escape",
       store_with_entry(R"({"errorMessage":"\ud83d\ude00","cancelled":true})"), true},
      {"raw control character", store_with_entry("{\"errorMessage\":\"a\tb\",\"cancelled\":true}"),
       false},
      {"bad escape", store_with_entry(R"({"errorMessage":"\x","cancelled":true})"), false},
      {"invalid UTF-8 in a text",
       store_with_entry("{\"errorMessage\":\"\xC0\xAF\",\"cancelled\":true}"), false},
      {"leading zero", R"({"day":"d","order":[],"entries":{},"n":01})", false},
      {"bare minus", R"({"day":"d","order":[],"entries":{},"n":-})", false},
      {"unknown member nested deep",
       R"({"x":)" + std::string(100, '[') + std::string(100, ']') +
           R"(,"day":"d","order":[],"entries":{}})",
       true},
      {"nesting beyond the bound",
       R"({"x":)" + std::string(200000, '[') + std::string(200000, ']') +
           R"(,"day":"d","order":[],"entries":{}})",
       false},
      {"unterminated nesting", std::string(100000, '{'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is cut to 200 characters in the failure message because the nesting cases run to
    // hundreds of thousands.
    EXPECT_EQ(parse_display_store(c.text).has_value(), c.accepted) << c.text.substr(0, 200);
  }
}

// Keys of entries are data, not fixed members, so a repeat is no error as it is for "order" or
// "cancelled". The later entry replaces the earlier one whole.
TEST(DisplayStoreTextReader, RepeatedEntryKeyKeepsTheLaterEntry) {
  const std::optional<DisplayStore> store = parse_display_store(
      R"({"day":"d","order":["k"],"entries":{"k":{"errorMessage":"first","cancelled":false},)"
      R"("k":{"errorMessage":"second","cancelled":true}}})");
  ASSERT_TRUE(store);
  ASSERT_EQ(store->entries.size(), 1u);
  EXPECT_EQ(store->entries.at("k").errorMessage, "second");
  EXPECT_TRUE(store->entries.at("k").cancelled);
}

TEST(DisplayStoreTextReader, EntryArrayReadsAsCancelledOnly) {
  const std::optional<DisplayStore> store =
      parse_display_store(store_with_entry("[null,null,null,true]"));
  ASSERT_TRUE(store);
  // Starts from an empty entry, so the comparison also proves that the three nulls were read as
  // absent and not as empty texts.
  ResponseDisplayEntry expected;
  expected.cancelled = true;
  EXPECT_EQ(store->entries.at("k"), expected);
}

// Works on a value that is already parsed, not on text. nlohmann::json::parse throws on malformed
// JSON and keeps one value for a repeated name, so syntax errors and duplicates belong in the
// reader's table above, not in the one below.
DecodeResult<ResponseDisplayEntry> decode(const std::string& text) {
  return response_display_entry_from_json(nlohmann::json::parse(text));
}

TEST(DisplayEntryValueDecoder, AcceptsAndRejects) {
  // The same shapes hold as in the text reader: an object or an array of exactly four, with
  // cancelled required. Numbers depend on the member: timeMs takes the integer 12, but status
  // refuses 200.0 although its value is whole. Headers must be an object, so even an empty array
  // fails.
  const std::vector<Case> cases = {
      {"only cancelled", R"({"cancelled":true})", true},
      {"empty object", "{}", false},
      {"array of four", "[null,null,null,false]", true},
      {"array of five", "[null,null,null,false,null]", false},
      {"text", R"("entry")", false},
      {"null members",
       R"({"response":null,"errorMessage":null,"failedRequest":null,"cancelled":false})", true},
      {"cancelled null", R"({"cancelled":null})", false},
      {"other members ignored", R"({"cancelled":false,"extra":[1,2]})", true},
      {"failedRequest array", R"({"failedRequest":["GET","u"],"cancelled":false})", true},
      {"failedRequest array of one", R"({"failedRequest":["GET"],"cancelled":false})", false},
      {"failedRequest number url",
       R"({"failedRequest":{"method":"GET","url":5},"cancelled":false})", false},
      {"response", std::string(R"({"response":)") + response_text + R"(,"cancelled":false})", true},
      {"response as array", R"({"response":[200,"OK",true,12,5,{},"b","c"],"cancelled":false})",
       true},
      {"response headers array",
       R"({"response":[200,"OK",true,12,5,[],"b","c"],"cancelled":false})", false},
      {"response status float",
       R"({"response":[200.0,"OK",true,12,5,{},"b","c"],"cancelled":false})", false},
      {"errorMessage object", R"({"errorMessage":{},"cancelled":false})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.text);
    // Only success or failure is compared here; the next test looks at decoded values and at one
    // error text.
    EXPECT_EQ(static_cast<bool>(decode(c.text)), c.accepted);
  }
}

TEST(DisplayEntryValueDecoder, DecodesMembers) {
  const DecodeResult<ResponseDisplayEntry> decoded = decode(
      R"({"errorMessage":"boom","failedRequest":{"method":"get","url":"u"},"cancelled":true})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value().errorMessage, "boom");
  // The method keeps its lower case; decoding takes texts over as they are.
  EXPECT_EQ(decoded.value().failedRequest, (StoredFailedRequest{"get", "u"}));
  EXPECT_TRUE(decoded.value().cancelled);
  EXPECT_FALSE(decoded.value().response);
  // An empty object lacks all four members, yet the error names cancelled, the only one that is
  // required.
  EXPECT_EQ(decode("{}").error(), "missing field `cancelled`");
}

}  // namespace
}  // namespace kelu::response_display
