// The display store on disk and its five commands.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include "core/json_text.hpp"
#include "core/store_paths.hpp"
#include "response_display/commands.hpp"
#include "response_display/store.hpp"
#include "support/temp_dir.hpp"

namespace kelu::response_display {
namespace {

using nlohmann::json;
using std::chrono::hours;

// The replies parsed, for tests that look at single members.
json get_value(const std::string& key) { return json::parse(get_response_display_cmd(key)); }
json load_value() { return json::parse(load_response_display_store_cmd()); }

// 2026-12-14T12:00:00Z
const std::chrono::system_clock::time_point day_one{std::chrono::seconds(1797249600)};

// Each test gets a temp folder, a fixed time zone, a clock it can move and a clean path and lock,
// all of them process-wide except the folder. The "data" folder isn't created, so the first save
// has to make it, and a test that writes the file by hand must do so too.
class DisplayStoreCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store's day is a local date, so the zone must be fixed before a command runs. In UTC,
    // noon of day_one gives "2026-12-14" on any machine; tzset makes the C library take up the
    // change.
    test_support::set_env("TZ", "UTC0");
    ::tzset();
    now_ = day_one;
    // The clock reads now_ at each call, so a test moves the day by assigning to it. The lambda
    // holds a pointer to the fixture, which is why TearDown must drop it before the fixture is
    // destroyed.
    set_store_clock_for_test([this] { return now_; });
    path_ = dir_.path() / "data" / "response_display.json";
    core::response_display_store_path().reset_for_test();
    core::response_display_store_path().set(path_);
    response_display_store_lock().set_poisoned_for_test(false);
  }
  void TearDown() override {
    set_store_clock_for_test(nullptr);
    core::response_display_store_path().reset_for_test();
    response_display_store_lock().set_poisoned_for_test(false);
    test_support::unset_env("TZ");
    ::tzset();
  }

  static core::Args set_args(const std::string& key, const json& entry) {
    return core::Args::from_json({{"key", key}, {"entry", entry}});
  }
  // An error message is enough for the entry to be kept, which makes this the usual filler for
  // tests that don't care about the content.
  static json error_entry(const std::string& message) {
    return {{"errorMessage", message}, {"cancelled", false}};
  }
  // sizeBytes is the length of the body as sent, so it shows later whether a cut changed it.
  static json response_entry(const std::string& body) {
    return {{"response",
             {{"status", 200},
              {"statusText", "OK"},
              {"ok", true},
              {"timeMs", 3.5},
              {"sizeBytes", body.size()},
              {"headers", {{"a", "b"}}},
              {"body", body},
              {"contentType", "text/plain"}}},
            {"cancelled", false}};
  }
  // An ASSERT leaves only this helper and not the calling test, which runs on after a failure. A
  // successful set answers with null.
  void set(const std::string& key, const json& entry) {
    const core::Reply reply = set_response_display_cmd(set_args(key, entry));
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_TRUE(reply.value.is_null());
  }
  // Reads the file without going through the commands, so it shows what was really saved. On a
  // missing or unreadable file the test is marked as failed and an empty store is returned, so
  // callers never touch an empty optional.
  DisplayStore on_disk() const {
    const std::optional<std::string> text = test_support::read_file(path_);
    EXPECT_TRUE(text);
    std::optional<DisplayStore> store = parse_display_store(text.value_or(""));
    EXPECT_TRUE(store) << text.value_or("");
    return store.value_or(DisplayStore{});
  }
  json order() const { return load_value()["order"]; }

  test_support::TempDir dir_;
  std::filesystem::path path_;
  std::chrono::system_clock::time_point now_;
};

// What load answers when it has no store to serve: no path, a poisoned lock, a damaged file or one
// from another day.
const json empty_snapshot = {{"order", json::array()}, {"entries", json::object()}};

TEST_F(DisplayStoreCommands, PathUnsetAnswersWithoutTouchingAnything) {
  core::response_display_store_path().reset_for_test();
  const core::Reply reply = set_response_display_cmd(set_args("k", error_entry("x")));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "Response display store path not initialized");
  // The three writing commands report the problem, while get and load have no way to report it and
  // answer as for an empty store.
  EXPECT_EQ(touch_response_display_cmd("k"), "Response display store path not initialized");
  EXPECT_EQ(clear_response_display_cmd("k"), "Response display store path not initialized");
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
}

TEST_F(DisplayStoreCommands, PoisonedLockAnswersWithoutTouchingTheFile) {
  set("k", error_entry("x"));
  // The file gets an old write time, so a later write shows even if it leaves the same bytes.
  // Comparing the text alone would miss such a rewrite.
  test_support::age_file(path_);
  const std::optional<std::string> before = test_support::read_file(path_);
  response_display_store_lock().set_poisoned_for_test(true);
  const core::Reply reply = set_response_display_cmd(set_args("k2", error_entry("y")));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.error, "Response display store lock poisoned");
  EXPECT_EQ(touch_response_display_cmd("k"), "Response display store lock poisoned");
  EXPECT_EQ(clear_response_display_cmd("k"), "Response display store lock poisoned");
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
  EXPECT_EQ(test_support::read_file(path_), before);
  EXPECT_TRUE(test_support::is_aged(path_));
}

TEST_F(DisplayStoreCommands, AFailureWhileHoldingTheLockPoisonsItForGood) {
  set("k", error_entry("x"));
  const std::optional<std::string> before = test_support::read_file(path_);
  // The clock is read inside the load, with the lock held.
  set_store_clock_for_test(
      []() -> std::chrono::system_clock::time_point { throw std::runtime_error("clock failed"); });
  // The call that fails hands back the exception's own text. Only the calls after it see the
  // poisoned lock.
  EXPECT_EQ(touch_response_display_cmd("k"), "clock failed");
  // A working clock is put back first, so the errors that follow can come only from the lock.
  set_store_clock_for_test([this] { return now_; });
  EXPECT_TRUE(response_display_store_lock().poisoned());
  EXPECT_EQ(clear_response_display_cmd("k"), "Response display store lock poisoned");
  EXPECT_EQ(set_response_display_cmd(set_args("k", error_entry("y"))).error,
            "Response display store lock poisoned");
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
  EXPECT_EQ(test_support::read_file(path_), before);
}

TEST_F(DisplayStoreCommands, ArgumentErrorsComeBeforeThePathAndLeaveTheFile) {
  // With the path unset, a command that looked at the path first would answer with the path error,
  // and each text below would differ.
  core::response_display_store_path().reset_for_test();
  struct Case {
    json args;
    std::string error;
  };
  // The key is checked before the entry: an empty object lacks both, but only the key is named.
  const std::vector<Case> cases = {
      {json::object(),
       "invalid args `key` for command `set_response_display_cmd`: command "
       "set_response_display_cmd missing required key key"},
      {{{"key", 5}, {"entry", {{"cancelled", true}}}},
       "invalid args `key` for command `set_response_display_cmd`: invalid type: integer `5`, "
       "expected a string"},
      {{{"key", "k"}},
       "invalid args `entry` for command `set_response_display_cmd`: command "
       "set_response_display_cmd missing required key entry"},
      {{{"key", "k"}, {"entry", json::object()}},
       "invalid args `entry` for command `set_response_display_cmd`: missing field `cancelled`"},
      {{{"key", "k"}, {"entry", "text"}},
       "invalid args `entry` for command `set_response_display_cmd`: invalid type: string "
       "\"text\", expected struct ResponseDisplayEntry"},
  };
  for (const Case& c : cases) {
    const core::Reply reply = set_response_display_cmd(core::Args::from_json(c.args));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, c.error) << c.args.dump();
  }
  // A payload of raw bytes has no named members, so it fails at the first one looked up, with a
  // text of its own.
  const core::Reply bytes = set_response_display_cmd(core::Args::from_bytes());
  EXPECT_EQ(bytes.error,
            "invalid args `key` for command `set_response_display_cmd`: command "
            "set_response_display_cmd expected a value for key key but the IPC call used a bytes "
            "payload");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(DisplayStoreCommands, SetWritesTheFileInItsFormat) {
  set("tab:1", error_entry("boom"));
  const std::optional<std::string> text = test_support::read_file(path_);
  ASSERT_TRUE(text);
  // The whole text is compared, which fixes the member order, the missing blanks and the explicit
  // nulls. The day comes first, from the fixture's clock.
  EXPECT_EQ(*text, R"({"day":"2026-12-14","order":["tab:1"],"entries":{"tab:1":{"response":null,)"
                   R"("errorMessage":"boom","failedRequest":null,"cancelled":false}}})");
  // The replies are the same writers' texts.
  EXPECT_EQ(get_response_display_cmd("tab:1"),
            R"({"response":null,"errorMessage":"boom","failedRequest":null,"cancelled":false})");
  // The reply to load is the file's text without the day.
  EXPECT_EQ(load_response_display_store_cmd(),
            R"({"order":["tab:1"],"entries":{"tab:1":{"response":null,)"
            R"("errorMessage":"boom","failedRequest":null,"cancelled":false}}})");
}

// An entry is kept if it has a response, an error message or the cancelled flag; one of them is
// enough.
TEST_F(DisplayStoreCommands, WhichEntriesAreKept) {
  set("error", error_entry("x"));
  set("cancelled", {{"cancelled", true}});
  set("response", response_entry("hi"));
  EXPECT_EQ(get_value("cancelled")["cancelled"], true);
  EXPECT_EQ(get_value("response")["response"]["body"], "hi");
  EXPECT_EQ(order(), json({"error", "cancelled", "response"}));

  // A failed request alone is not worth keeping: the key goes, and the file is written.
  test_support::age_file(path_);
  set("error",
      {{"failedRequest", {{"method", "GET"}, {"url", "http://x/"}}}, {"cancelled", false}});
  // Dropping an entry is a change like any other, so the file must have been written again.
  EXPECT_FALSE(test_support::is_aged(path_));
  EXPECT_TRUE(get_value("error").is_null());
  EXPECT_EQ(order(), json({"cancelled", "response"}));

  // An empty entry for a key that was never there still writes the file.
  test_support::age_file(path_);
  set("never", {{"cancelled", false}});
  EXPECT_FALSE(test_support::is_aged(path_));
  EXPECT_EQ(on_disk().order, (std::vector<std::string>{"cancelled", "response"}));
}

TEST_F(DisplayStoreCommands, SetReplacesTheEntryWhole) {
  set("k", {{"errorMessage", "e"}, {"failedRequest", {"GET", "u"}}, {"cancelled", false}});
  set("k", {{"cancelled", true}});
  // Nothing is merged: the error message and the failed request of the first call are gone, though
  // the second call didn't mention them.
  EXPECT_EQ(get_value("k"),
            json::parse(
                R"({"response":null,"errorMessage":null,"failedRequest":null,"cancelled":true})"));
}

TEST_F(DisplayStoreCommands, LongBodiesAreCutOnCharacterBoundaries) {
  const std::string suffix(storedBodyTruncationSuffix);
  // The newline takes 1 byte, the ellipsis 3 and the rest 24, which makes 28. The length matters
  // because bodies are measured in bytes, not in characters.
  ASSERT_EQ(suffix.size(), 28u);
  ASSERT_EQ(suffix, "\n\xE2\x80\xA6 [truncated for storage]");
  struct Case {
    std::string body;
    std::string stored;
  };
  const std::string a48000(48000, 'a');
  // The limit is 48000 bytes, and the cut moves back to the start of a character it would split.
  // After 47999 letters a two-byte character would end at 48001, so it goes whole and 47999 bytes
  // stay; after 47996 letters a four-byte one ends at exactly 48000 and stays. The suffix comes on
  // top of the limit.
  const std::vector<Case> cases = {
      {a48000, a48000},
      {std::string(47999, 'a'), std::string(47999, 'a')},
      {std::string(48001, 'a'), a48000 + suffix},
      {std::string(47999, 'a') + "\xC3\xA9" + "tail", std::string(47999, 'a') + suffix},
      {std::string(47998, 'a') + "\xE2\x82\xAC" + "tail", std::string(47998, 'a') + suffix},
      {std::string(47997, 'a') + "\xF0\x9F\x98\x80" + "tail", std::string(47997, 'a') + suffix},
      {std::string(47996, 'a') + "\xF0\x9F\x98\x80" + "tail",
       std::string(47996, 'a') + "\xF0\x9F\x98\x80" + suffix},
      // The web side already cut by characters and added the suffix: cut again, suffix once.
      {a48000 + suffix, a48000 + suffix},
  };
  for (const Case& c : cases) {
    set("k", response_entry(c.body));
    const std::string stored = get_value("k")["response"]["body"].get<std::string>();
    EXPECT_EQ(stored.size(), c.stored.size());
    // Compared inside EXPECT_TRUE so that a failure doesn't print two texts of 48000 characters;
    // the size check above gives the useful numbers.
    EXPECT_TRUE(stored == c.stored);
    // A cut inside a character would leave part of its bytes behind and fail here.
    EXPECT_TRUE(core::is_valid_utf8(stored));
    // sizeBytes is what the sender counted, never recomputed.
    EXPECT_EQ(get_value("k")["response"]["sizeBytes"], c.body.size());
  }
  set("k", response_entry(std::string(48001, 'a')));
  // 48000 bytes of body and 28 of suffix. The file holds the cut body too, so the cut isn't made
  // just for the reply.
  EXPECT_EQ(on_disk().entries.at("k").response->body.size(), 48028u);
}

TEST_F(DisplayStoreCommands, EvictsTheLeastRecentlyUsedAboveFifty) {
  // One key more than the store holds. The keys run from k0 to k50, and the last set pushes out
  // k0, which stands at the front as the one used longest ago.
  for (int i = 0; i < 51; ++i) set("k" + std::to_string(i), error_entry("e"));
  DisplayStore store = on_disk();
  ASSERT_EQ(store.order.size(), 50u);
  EXPECT_EQ(store.order.front(), "k1");
  EXPECT_EQ(store.order.back(), "k50");
  // The evicted key must leave entries as well as order, or the file would go on growing.
  EXPECT_FALSE(store.entries.contains("k0"));
  EXPECT_EQ(store.entries.size(), 50u);

  // Setting a stored key moves it to the end and evicts nothing.
  set("k1", error_entry("again"));
  store = on_disk();
  EXPECT_EQ(store.order.size(), 50u);
  EXPECT_EQ(store.order.front(), "k2");
  EXPECT_EQ(store.order.back(), "k1");
}

// A touch writes only if the key has an entry. Then it moves the key to the end, and since that
// changes order, the file is saved.
TEST_F(DisplayStoreCommands, TouchOfAMissingKeyLeavesTheFileUntouched) {
  set("a", error_entry("x"));
  set("b", error_entry("y"));
  test_support::age_file(path_);
  const std::optional<std::string> before = test_support::read_file(path_);
  EXPECT_EQ(touch_response_display_cmd("missing"), std::nullopt);
  EXPECT_TRUE(test_support::is_aged(path_));
  EXPECT_EQ(test_support::read_file(path_), before);

  EXPECT_EQ(touch_response_display_cmd("a"), std::nullopt);
  EXPECT_FALSE(test_support::is_aged(path_));
  EXPECT_EQ(on_disk().order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(DisplayStoreCommands, TouchWithoutAnyFileWritesNothing) {
  EXPECT_EQ(touch_response_display_cmd("k"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Unlike a touch, a clear saves even when there was nothing to remove, so it also brings a missing
// file into being.
TEST_F(DisplayStoreCommands, ClearOfAMissingKeyRewritesTheFile) {
  EXPECT_EQ(clear_response_display_cmd("k"), std::nullopt);  // creates folder and file
  EXPECT_EQ(*test_support::read_file(path_), R"({"day":"2026-12-14","order":[],"entries":{}})");
  set("a", error_entry("x"));
  test_support::age_file(path_);
  EXPECT_EQ(clear_response_display_cmd("missing"), std::nullopt);
  EXPECT_FALSE(test_support::is_aged(path_));
  EXPECT_EQ(clear_response_display_cmd("a"), std::nullopt);
  EXPECT_TRUE(get_value("a").is_null());
  EXPECT_EQ(order(), json::array());
}

TEST_F(DisplayStoreCommands, AnotherDaysFileReadsAsAFreshStoreAndStaysUntilTheNextSave) {
  set("k", error_entry("yesterday"));
  const std::optional<std::string> yesterday = test_support::read_file(path_);
  // One day later the day in the file no longer matches the local date, and its entries count as
  // gone although they are still on disk.
  now_ = day_one + hours(24);
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
  // The fresh store has no "k", so the touch finds nothing to move and doesn't save. Yesterday's
  // file therefore survives it.
  EXPECT_EQ(touch_response_display_cmd("k"), std::nullopt);
  EXPECT_EQ(test_support::read_file(path_), yesterday);

  // A clear saves in any case, and what it saves is the fresh store: yesterday's entry is lost
  // here, though another key was named.
  EXPECT_EQ(clear_response_display_cmd("other"), std::nullopt);
  EXPECT_EQ(*test_support::read_file(path_), R"({"day":"2026-12-15","order":[],"entries":{}})");
}

TEST_F(DisplayStoreCommands, DamagedFilesReadAsFresh) {
  const std::string good =
      R"({"day":"2026-12-14","order":["k"],"entries":{"k":[null,"e",null,false]}})";
  std::filesystem::create_directories(path_.parent_path());
  test_support::write_file(path_, good + " \r\n");
  // The undamaged text must read first, trailing whitespace included. Otherwise the variants below
  // could fail for a reason they share and prove nothing.
  EXPECT_EQ(get_value("k")["errorMessage"], "e");
  // In turn: a byte-order mark, an extra character at the end, a missing last brace, a byte that
  // isn't UTF-8 and an empty file.
  for (const std::string& bad :
       {"\xEF\xBB\xBF" + good, good + "x", good.substr(0, good.size() - 1),
        std::string("{\"day\":\"2026-12-14\xFF\",\"order\":[],\"entries\":{}}"), std::string()}) {
    test_support::write_file(path_, bad);
    EXPECT_TRUE(get_value("k").is_null()) << bad;
    EXPECT_EQ(load_value(), empty_snapshot);
    EXPECT_EQ(test_support::read_file(path_), bad);  // loading never writes
  }
}

TEST_F(DisplayStoreCommands, InconsistentFilesAreServedAsTheyAre) {
  std::filesystem::create_directories(path_.parent_path());
  // Here order names "dup" twice and a "ghost" without an entry, while "orphan" has an entry but
  // no place in order. Loading repairs none of it.
  test_support::write_file(path_,
                           R"({"day":"2026-12-14","order":["dup","ghost","dup"],"entries":{)"
                           R"("dup":[null,"d",null,false],"orphan":[null,"o",null,false]}})");
  EXPECT_EQ(order(), json({"dup", "ghost", "dup"}));
  EXPECT_EQ(get_value("orphan")["errorMessage"], "o");
  EXPECT_TRUE(get_value("ghost").is_null());

  test_support::age_file(path_);
  EXPECT_EQ(touch_response_display_cmd("ghost"), std::nullopt);  // no entry: nothing happens
  EXPECT_TRUE(test_support::is_aged(path_));

  EXPECT_EQ(touch_response_display_cmd("dup"), std::nullopt);
  // The touch takes out both places of "dup" and adds one at the end, so the repeat disappears as
  // a side effect.
  EXPECT_EQ(order(), json({"ghost", "dup"}));
  EXPECT_EQ(touch_response_display_cmd("orphan"), std::nullopt);
  // A touch goes by entries and not by order, so the orphan gets a place at the end.
  EXPECT_EQ(order(), json({"ghost", "dup", "orphan"}));

  // Eviction goes by order: "ghost" leaves first, the orphan's entry never goes by eviction.
  test_support::write_file(
      path_,
      R"({"day":"2026-12-14","order":["ghost"],"entries":{"orphan":[null,"o",null,false]}})");
  // With "ghost" in front, the fiftieth new key makes order 51 long, and "ghost" goes although it
  // has no entry. The limit counts order only: the orphan stays, and entries then holds 51.
  for (int i = 0; i < 50; ++i) set("k" + std::to_string(i), error_entry("e"));
  DisplayStore store = on_disk();
  EXPECT_EQ(store.order.front(), "k0");
  EXPECT_EQ(store.order.size(), 50u);
  EXPECT_TRUE(store.entries.contains("orphan"));
  // Clearing goes by key and reaches an entry that order doesn't name, which eviction can't do.
  EXPECT_EQ(clear_response_display_cmd("orphan"), std::nullopt);
  EXPECT_FALSE(on_disk().entries.contains("orphan"));
}

// Case, a trailing blank and the empty text all make a key of their own; nothing is trimmed or
// folded.
TEST_F(DisplayStoreCommands, KeysAreComparedExactly) {
  set("tab:A", error_entry("upper"));
  set("tab:a", error_entry("lower"));
  set("tab:a ", error_entry("space"));
  set("", error_entry("empty"));
  EXPECT_EQ(get_value("tab:A")["errorMessage"], "upper");
  EXPECT_EQ(get_value("tab:a")["errorMessage"], "lower");
  EXPECT_EQ(get_value("tab:a ")["errorMessage"], "space");
  EXPECT_EQ(get_value("")["errorMessage"], "empty");
  EXPECT_EQ(order().size(), 4u);
}

TEST_F(DisplayStoreCommands, AStorePathThatIsAFolder) {
  // A folder stands where the file should be, so it can be neither read nor replaced. The failed
  // save isn't reported: set, clear and touch still answer with success, and the value simply
  // isn't there afterwards.
  std::filesystem::create_directories(path_);
  set("k", error_entry("x"));
  EXPECT_EQ(clear_response_display_cmd("k"), std::nullopt);
  EXPECT_EQ(touch_response_display_cmd("k"), std::nullopt);
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(DisplayStoreCommands, AStorePathUnderARegularFile) {
  // This time the parent folder can't be made, because a file has its name. The commands again
  // report success, and the file keeps its content.
  test_support::write_file(dir_.path() / "data", "a file");
  set("k", error_entry("x"));
  EXPECT_EQ(clear_response_display_cmd("k"), std::nullopt);
  EXPECT_TRUE(get_value("k").is_null());
  EXPECT_EQ(load_value(), empty_snapshot);
  EXPECT_EQ(test_support::read_file(dir_.path() / "data"), "a file");
}

TEST_F(DisplayStoreCommands, ABodyWithALoneSurrogateIsStoredWithTheCharacterReplaced) {
  // As the page's message arrives: JavaScript strings may hold an unpaired surrogate, which
  // JSON.stringify writes as an escape.
  const std::string message =
      R"({"key":"k","entry":{"response":{"status":200,"statusText":"OK","ok":true,"timeMs":1,)"
      R"("sizeBytes":3,"headers":{},"body":"a\ud800b","contentType":"text/plain"},"cancelled":false}})";
  // The replacement has to come before the parse, since nlohmann's parser throws on an escape for
  // an unpaired surrogate and the whole message would be lost.
  const json args = json::parse(core::replace_lone_surrogate_escapes(message));
  const core::Reply reply = set_response_display_cmd(core::Args::from_json(args));
  ASSERT_TRUE(reply.ok) << reply.error;
  // The three bytes are U+FFFD, the replacement character. The literal is split so that the "b"
  // isn't read as another digit of the hex escape.
  EXPECT_EQ(get_value("k")["response"]["body"],
            "a\xEF\xBF\xBD"
            "b");

  // And when the text already came in decoded into ill-formed bytes.
  json entry = response_entry("x");
  // These three bytes are U+D800 encoded as if it were a character, which UTF-8 forbids. The json
  // object takes the string unchecked, so the ill-formed bytes reach the command.
  entry["response"]["body"] = std::string("c\xED\xA0\x80");
  set("k2", entry);
  EXPECT_TRUE(core::is_valid_utf8(on_disk().entries.at("k2").response->body));
}

TEST(DisplayStoreDay, LocalDateFollowsTheZoneOfTheMoment) {
  // 2026-12-14T23:30:00Z
  const std::chrono::system_clock::time_point late{std::chrono::seconds(1797291000)};
  struct Case {
    const char* tz;
    const char* date;
  };
  // In a TZ text a positive offset means west of Greenwich, so "JST-9" is nine hours ahead and
  // 23:30 becomes 08:30 on the 15th. "EST5" gives 18:30 on the same day, and "XYZ+23:40" gives
  // 23:50 on the 13th.
  for (const Case& c : {Case{"UTC0", "2026-12-14"}, Case{"JST-9", "2026-12-15"},
                        Case{"EST5", "2026-12-14"}, Case{"XYZ+23:40", "2026-12-13"}}) {
    // Unlike the fixture, the loop calls no tzset after the change, so the expected dates depend
    // on the new zone reaching local_date without it.
    test_support::set_env("TZ", c.tz);
    EXPECT_EQ(local_date(late), c.date) << c.tz;
  }
  // This test runs without the fixture and has to take its zone back itself.
  test_support::unset_env("TZ");
  ::tzset();
  // The date depends on when the test runs, so only the length of YYYY-MM-DD is checked.
  EXPECT_EQ(today_local_date().size(), 10u);
}

TEST(DisplayStoreKeys, RemoveAndTouch) {
  std::vector<std::string> order = {"a", "b", "a", "c"};
  // Removing takes out all places of the key and keeps the others in order.
  remove_display_key(order, "a");
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c"}));
  touch_display_key(order, "b");
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b"}));
  // A key that isn't there yet is simply added at the end, so a touch needs no check beforehand.
  touch_display_key(order, "new");
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "new"}));
}

}  // namespace
}  // namespace kelu::response_display
