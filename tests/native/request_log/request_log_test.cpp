// The request log file, its appends, its commands and the process-wide user.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/store_paths.hpp"
#include "request_log/commands.hpp"
#include "request_log/log_format.hpp"
#include "request_log/request_log.hpp"
#include "support/temp_dir.hpp"

namespace kelu::request_log {
namespace {

using nlohmann::json;

// The reply parsed, for tests that look at single members.
json logs(std::uint64_t limit) { return json::parse(get_request_logs(limit)); }

// The log path, the user, its lock and the clock are process-wide and outlive a test, so the
// fixture resets all four before and after each one. The path lies two folders deep in a fresh
// temp folder, and neither folder is created here: a test that writes the file by hand has to make
// them first, while an append must make them itself.
class RequestLog : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path() / "data" / "nested" / "request_logs.jsonl";
    core::request_log_path().reset_for_test();
    core::request_log_path().set(path_);
    // The poison flag has to come off before the user is cleared. While the flag is on,
    // set_request_log_user_cmd keeps the old user, so the other order would carry a user from one
    // test into the next.
    request_log_user_lock().set_poisoned_for_test(false);
    set_request_log_user_cmd(std::nullopt, std::nullopt);
    set_utc_clock_for_test(nullptr);
  }
  void TearDown() override {
    core::request_log_path().reset_for_test();
    request_log_user_lock().set_poisoned_for_test(false);
    set_request_log_user_cmd(std::nullopt, std::nullopt);
    set_utc_clock_for_test(nullptr);
  }

  // The method goes in as lower case, so entries built here also pass through the upper-casing.
  // The user and the timestamp are taken at the moment of the call.
  static RequestLogEntry entry(const std::string& url) {
    return build_request_log_entry("get", url, 200, "OK", 1.5, 2, false, std::nullopt,
                                   std::nullopt);
  }
  // Order is that of the reply, newest first, not that of the lines in the file.
  std::vector<std::string> urls(std::uint64_t limit) const {
    std::vector<std::string> out;
    for (const json& e : logs(limit)) out.push_back(e["url"].get<std::string>());
    return out;
  }
  // A missing file gives a marker text, so a comparison fails visibly instead of reading an empty
  // optional.
  std::string file() const { return test_support::read_file(path_).value_or("<missing>"); }

  test_support::TempDir dir_;
  std::filesystem::path path_;
};

TEST_F(RequestLog, AppendCreatesTheFoldersAndWritesOneLinePerEntry) {
  append_request_log(entry("a"));
  append_request_log(entry("b"));
  const std::string text = file();
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.back(), '\n');
  // A stream opened in text mode on Windows would turn each "\n" into "\r\n"; the log has the same
  // bytes on every platform.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::string first;
  write_request_log_entry_json(parse_request_log(text).at(0), first);
  // Parsing a line and writing it again must give the same bytes. Index 0 is the first line of the
  // file here, the oldest entry, unlike in the reply.
  EXPECT_EQ(text.substr(0, text.find('\n')), first);
}

TEST_F(RequestLog, NewestFirstWithinTheLimit) {
  for (const char* url : {"A", "B", "C"}) append_request_log(entry(url));
  EXPECT_EQ(urls(2), (std::vector<std::string>{"C", "B"}));
  EXPECT_EQ(urls(100), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_TRUE(logs(0).empty());
  // A limit of 0 still answers with an array, not with null.
  EXPECT_TRUE(logs(0).is_array());
}

TEST_F(RequestLog, NeverMoreThanTwoThousand) {
  std::string text;
  for (int i = 0; i < 2100; ++i) {
    RequestLogEntry e = entry(std::to_string(i));
    write_request_log_entry_json(e, text);
    text.push_back('\n');
  }
  std::filesystem::create_directories(path_.parent_path());
  test_support::write_file(path_, text);
  const json all = logs(5000);
  ASSERT_EQ(all.size(), 2000u);
  EXPECT_EQ(all.front()["url"], "2099");
  EXPECT_EQ(all.back()["url"], "100");
  EXPECT_EQ(logs(request_log_default_limit).size(), 100u);
  // The largest possible limit must be capped as well, without wrapping round in some sum or
  // turning negative.
  EXPECT_EQ(logs(std::numeric_limits<std::uint64_t>::max()).size(), 2000u);
}

TEST_F(RequestLog, ReplyEntriesCarryEveryMember) {
  set_request_log_user_cmd("id-1", std::nullopt);
  append_request_log(build_request_log_entry("post", "u", 0, "", 7.25, 0, false, std::nullopt,
                                             std::string("NetworkError: refused")));
  const json reply = logs(1);
  ASSERT_EQ(reply.size(), 1u);
  const json& e = reply[0];
  // Absent values are written as null, not left out, so the count stays twelve although userLabel
  // and clientIp are unset here.
  EXPECT_EQ(e.size(), 12u);
  EXPECT_EQ(e["method"], "POST");
  EXPECT_EQ(e["status"], 0);
  EXPECT_EQ(e["timeMs"], 7.25);
  EXPECT_EQ(e["userId"], "id-1");
  EXPECT_TRUE(e["userLabel"].is_null());
  EXPECT_TRUE(e["clientIp"].is_null());
  EXPECT_EQ(e["error"], "NetworkError: refused");
  // The file holds a single line, so it parses as one JSON value; its closing newline counts as
  // whitespace. Reply and file must agree on every member.
  EXPECT_EQ(e, json::parse(file()));
}

TEST_F(RequestLog, NoFileAndUnsetPath) {
  EXPECT_EQ(logs(100), json::array());
  // No error is returned when there is nothing to delete; a missing file is already the wanted
  // state.
  EXPECT_EQ(clear_request_logs_cmd(), std::nullopt);
  core::request_log_path().reset_for_test();
  // Without a path the entry is dropped silently, and not even the folders appear.
  append_request_log(entry("x"));
  EXPECT_EQ(logs(100), json::array());
  EXPECT_EQ(clear_request_logs_cmd(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_FALSE(std::filesystem::exists(path_.parent_path()));
}

TEST_F(RequestLog, OneIllFormedByteCostsOnlyItsLine) {
  append_request_log(entry("before"));
  {
    // Append mode puts the bytes after the existing line, and binary mode keeps them as given.
    // 0xFF can't occur in UTF-8, so this line is unreadable although its JSON punctuation is fine.
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out << "{\"bad\":\"\xFF\"}\n";
  }
  append_request_log(entry("after"));
  EXPECT_EQ(urls(100), (std::vector<std::string>{"after", "before"}));
}

TEST_F(RequestLog, ClearDeletesTheFileAndTheNextAppendStartsAgain) {
  append_request_log(entry("a"));
  EXPECT_EQ(clear_request_logs_cmd(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(logs(100), json::array());
  append_request_log(entry("b"));
  EXPECT_EQ(urls(100), (std::vector<std::string>{"b"}));
}

TEST_F(RequestLog, SizeCapAtExactlyFiveMebibytes) {
  // A file of exactly 5242880 bytes: one real line, then filler lines of blanks.
  std::string line;
  write_request_log_entry_json(entry("old"), line);
  line.push_back('\n');
  std::string text = line;
  // With its newline a filler line takes 1024 bytes.
  const std::string filler(1023, ' ');
  while (text.size() + filler.size() + 1 <= requestLogMaxFileBytes) text += filler + "\n";
  // The last line takes what is left, less one byte for its newline. If the first line had 300
  // bytes, 724 would remain: 723 blanks and the newline. The first line must stay shorter than
  // 1024 bytes, or the remainder could be 0 and the subtraction would wrap.
  text += std::string(requestLogMaxFileBytes - text.size() - 1, ' ') + "\n";
  ASSERT_EQ(text.size(), requestLogMaxFileBytes);
  std::filesystem::create_directories(path_.parent_path());
  test_support::write_file(path_, text);

  append_request_log(entry("kept"));  // exactly the cap: the file stays
  // The size is checked before the append and not after it, so a file at the cap may grow past it
  // by one entry.
  EXPECT_GT(std::filesystem::file_size(path_), requestLogMaxFileBytes);
  // The blank filler lines are skipped in reading and don't show up as entries.
  EXPECT_EQ(urls(100), (std::vector<std::string>{"kept", "old"}));

  append_request_log(entry("fresh"));  // above the cap: deleted first
  EXPECT_EQ(urls(100), (std::vector<std::string>{"fresh"}));
  const std::string fresh = file();
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), '\n'), 1);
}

TEST_F(RequestLog, ConcurrentAppendsNeverInterleave) {
  constexpr int threads = 8;
  constexpr int per_thread = 200;
  // The whole log must also stay under the 5242880-byte cap, or an append would delete it midway.
  // 1600 lines of 3000 characters take 4800000 bytes, which leaves about 276 bytes a line for
  // everything else; raise the length or the counts only with that in mind.
  const std::string long_url(3000, 'u');  // lines well above a small pipe buffer
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // The thread number is captured by value because the loop changes t while the workers run. The
    // long URL may go by reference, as the workers are joined before it goes out of scope.
    workers.emplace_back([t, &long_url] {
      for (int i = 0; i < per_thread; ++i) {
        append_request_log(entry(long_url + std::to_string(t) + "-" + std::to_string(i)));
      }
    });
  }
  for (std::thread& w : workers) w.join();
  const std::string text = file();
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // This has to stop the test: npos + 1 wraps to 0, and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    // Two mixed lines would fail to parse here, and a lost one would show in the count below.
    EXPECT_TRUE(parse_request_log_line(std::string_view(text).substr(start, end - start)));
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, static_cast<std::size_t>(threads * per_thread));
  EXPECT_EQ(logs(5000).size(), 1600u);
}

TEST_F(RequestLog, ALogPathThatIsAFolder) {
  std::filesystem::create_directories(path_);
  append_request_log(entry("x"));
  EXPECT_EQ(logs(100), json::array());
#ifdef _WIN32
  // The system's own wording ("Access is denied.", wine's "Access denied.") and its code.
  const std::optional<std::string> error = clear_request_logs_cmd();
  ASSERT_TRUE(error);
  // Only the common ending is compared; 5 is the Windows code for denied access.
  EXPECT_TRUE(error->ends_with(". (os error 5)")) << *error;
#else
  // Linux answers the unlink of a folder with EISDIR, which is 21.
  EXPECT_EQ(clear_request_logs_cmd(), "Is a directory (os error 21)");
#endif
  EXPECT_TRUE(std::filesystem::is_directory(path_));  // never removed as a folder
}

TEST_F(RequestLog, ALogPathUnderARegularFile) {
  std::filesystem::create_directories(path_.parent_path().parent_path());
  // A regular file takes the place of the "nested" folder, so the log's folder can't be made. The
  // append fails quietly, and clearing finds no log to delete, which is no error.
  test_support::write_file(path_.parent_path(), "not a folder");
  append_request_log(entry("x"));
  EXPECT_EQ(logs(100), json::array());
  EXPECT_EQ(clear_request_logs_cmd(), std::nullopt);
  EXPECT_EQ(test_support::read_file(path_.parent_path()), "not a folder");
}

TEST_F(RequestLog, BuildUpperCasesTheMethodWithTheFullMapping) {
  struct Case {
    const char* given;
    const char* logged;
  };
  // Upper-casing may lengthen the text: the sharp s becomes "SS" and the single character U+FB01
  // becomes "FI". The "stra" literal is split because the hex escape would otherwise take in the
  // following "e" as a digit.
  for (const Case& c :
       {Case{"get", "GET"}, Case{"patch", "PATCH"}, Case{"Options", "OPTIONS"},
        Case{"purge-now_1", "PURGE-NOW_1"},
        Case{"stra\xC3\x9F"
             "e",
             "STRASSE"},
        Case{"\xEF\xAC\x81x", "FIX"}, Case{"caf\xC3\xA9", "CAF\xC3\x89"}, Case{"", ""}}) {
    EXPECT_EQ(entry("u").method, "GET");
    EXPECT_EQ(build_request_log_entry(c.given, "u", 0, "", 0, 0, false, std::nullopt, std::nullopt)
                  .method,
              c.logged)
        << c.given;
  }
}

TEST_F(RequestLog, BuildTakesTheValuesOverAndReadsTheClock) {
  using namespace std::chrono;
  // 1797249600 seconds is 2026-12-14T12:00:00Z; the extra 250 milliseconds show that the fraction
  // is written with three digits.
  set_utc_clock_for_test(
      [] { return system_clock::time_point(seconds(1797249600) + milliseconds(250)); });
  const RequestLogEntry e =
      build_request_log_entry("GET", "http://h/", 404, "Not Found", 3.75, 9, true,
                              std::string("198.51.100.2"), std::nullopt);
  EXPECT_EQ(e.timestampUtc, "2026-12-14T12:00:00.250+00:00");
  EXPECT_EQ(e.url, "http://h/");
  EXPECT_EQ(e.status, 404);
  EXPECT_EQ(e.statusText, "Not Found");
  EXPECT_EQ(e.timeMs, 3.75);
  EXPECT_EQ(e.sizeBytes, 9u);
  EXPECT_TRUE(e.useProxy);
  EXPECT_EQ(e.clientIp, "198.51.100.2");
  EXPECT_FALSE(e.error);
}

TEST_F(RequestLog, TheUserGoesIntoEntriesBuiltAfterItWasSet) {
  // An entry takes the user when it is built, so this one must stay without a user after the next
  // call sets one.
  const RequestLogEntry before = entry("u");
  EXPECT_FALSE(before.userId);
  set_request_log_user_cmd("0912", "Sara");
  const RequestLogEntry with_user = entry("u");
  EXPECT_EQ(with_user.userId, "0912");
  EXPECT_EQ(with_user.userLabel, "Sara");
  EXPECT_FALSE(before.userLabel);

  // Each call replaces both values: the id "0912" must go, not linger beside the new label.
  set_request_log_user_cmd(std::nullopt, "Label only");
  EXPECT_FALSE(entry("u").userId);
  EXPECT_EQ(entry("u").userLabel, "Label only");

  set_request_log_user_cmd(std::nullopt, std::nullopt);
  append_request_log(entry("u"));
  const json reply = logs(1);
  EXPECT_TRUE(reply[0]["userId"].is_null());
  EXPECT_TRUE(reply[0]["userLabel"].is_null());
}

TEST_F(RequestLog, APoisonedUserLockKeepsTheOldUserAndLeavesEntriesWithout) {
  set_request_log_user_cmd("old", "Old");
  request_log_user_lock().set_poisoned_for_test(true);
  set_request_log_user_cmd("new", "New");
  // While the lock is poisoned, building an entry still works but finds no user, and the set call
  // above is dropped without an error.
  const RequestLogEntry e = entry("u");
  EXPECT_FALSE(e.userId);
  EXPECT_FALSE(e.userLabel);
  EXPECT_FALSE(current_request_log_user().userId);
  request_log_user_lock().set_poisoned_for_test(false);
  // The old user comes back once the flag is off, which shows that "new" was never stored.
  EXPECT_EQ(current_request_log_user().userId, "old");
  EXPECT_EQ(current_request_log_user().userLabel, "Old");
}

}  // namespace
}  // namespace kelu::request_log
