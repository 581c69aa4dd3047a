// The command handler of the program's own commands: exact name matching, argument decoding
// with its texts, and the wiring of each name to its body.

#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/credential_commands.hpp"
#include "core/store_paths.hpp"
#ifndef KELU_WITHOUT_ENGINE
#include "http/run.hpp"
#endif
#include "request_log/commands.hpp"
#include "request_log/request_log.hpp"
#include "response_display/store.hpp"
#include "support/reply.hpp"
#include "support/scratch.hpp"

namespace kelu::app {
namespace {

using nlohmann::json;

// What one synchronous dispatch did.
struct Outcome {
  bool handled = false;
  // Counted, not just flagged, so that a command answering twice is noticed.
  int answers = 0;
  // Stays empty when the callback was not called, so tests assert on it or on answers before
  // reading through it.
  std::optional<core::Reply> reply;
};

// Returns a copy of what has been recorded by the time invoke_handler returns. It therefore suits
// only commands that answer inside the call; a later answer would go into the shared object, which
// the callback keeps alive, and not into the returned copy.
Outcome dispatch(std::string_view name, core::Args args) {
  auto seen = std::make_shared<Outcome>();
  seen->handled = invoke_handler(name, std::move(args), [seen](core::Reply r) {
    ++seen->answers;
    seen->reply = test_support::parsed(std::move(r));
  });
  return *seen;
}

// Shorthand for the usual JSON payload; tests of the bytes payload build their core::Args
// themselves.
Outcome dispatch(std::string_view name, const json& args) {
  return dispatch(name, core::Args::from_json(args));
}

// An asynchronous command answers from a task; this waits for that one answer.
struct Later {
  bool handled = false;
  // Filled in when the object is created, which dispatch_async does on the dispatching thread, so
  // it can be compared with the thread that answered.
  std::thread::id caller = std::this_thread::get_id();
  // Pairs the reply with the id of the thread on which the callback ran.
  std::future<std::pair<core::Reply, std::thread::id>> answer;
};

// The callback shares ownership of the promise because it runs after this function may have
// returned. If a handler drops the callback without answering, the promise is destroyed and get
// throws a broken promise error instead of waiting for ever; a second answer would make set_value
// throw.
Later dispatch_async(std::string_view name, const json& args) {
  auto promise = std::make_shared<std::promise<std::pair<core::Reply, std::thread::id>>>();
  Later later;
  later.answer = promise->get_future();
  later.handled = invoke_handler(name, core::Args::from_json(args), [promise](core::Reply r) {
    promise->set_value({test_support::parsed(std::move(r)), std::this_thread::get_id()});
  });
  return later;
}

// The store paths, the locks and the log user are global to the process. The fixture points the
// paths into a scratch directory and restores all of this state before and after each test, so
// that tests do not depend on their order.
class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
    // Only the path is set; neither the file nor its data directory is created here. A test can
    // therefore take a missing directory as proof that no command body wrote anything.
    log_ = dir_ / "data" / "request_logs.jsonl";
    store_ = dir_ / "data" / "response_display.json";
    core::request_log_path().set(log_);
    core::response_display_store_path().set(store_);
    reset_locks();
    // Two empty values mean that no user is set, the state in which each test starts.
    request_log::set_request_log_user_cmd(std::nullopt, std::nullopt);
  }
  void TearDown() override {
    reset_locks();
    request_log::set_request_log_user_cmd(std::nullopt, std::nullopt);
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
  }
  // Clears simulated poisoning, which would otherwise make the commands of a following test fail.
  // The cancel registry belongs to the HTTP engine, so its lock is touched only in builds that
  // have the engine.
  static void reset_locks() {
#ifndef KELU_WITHOUT_ENGINE
    http::cancel_registry().mutex.set_poisoned_for_test(false);
#endif
    response_display::response_display_store_lock().set_poisoned_for_test(false);
    request_log::request_log_user_lock().set_poisoned_for_test(false);
  }
  // Writes through the real log functions. The index ends the url, so a test can tell entries
  // apart and check their order: after three calls the newest entry ends in /2.
  void append_log_entries(int count) {
    for (int i = 0; i < count; ++i) {
      request_log::append_request_log(
          request_log::build_request_log_entry("get", "http://127.0.0.1/" + std::to_string(i), 200,
                                               "OK", 1.0, 2, false, std::nullopt, std::nullopt));
    }
  }

  test_support::ScratchDir dir_;
  std::filesystem::path log_;
  std::filesystem::path store_;
};

// ---- name matching ----------------------------------------------------------------------------

TEST_F(Dispatcher, TheElevenSynchronousAndAsynchronousNamesAreTaken) {
  const std::vector<std::string_view> synchronous = {
      "get_request_logs",           "cancel_http_request",
      "clear_request_logs_cmd",     "set_request_log_user_cmd",
      "get_response_display_cmd",   "touch_response_display_cmd",
      "clear_response_display_cmd", "load_response_display_store_cmd",
  };
  // One argument object serves all eight names: a command reads the members it knows and ignores
  // the rest. The request id belongs to no running request, so cancelling it has no effect.
  const json args = {{"requestId", "never-sent"}, {"key", "tab:1"}};
  for (std::string_view name : synchronous) {
    const Outcome o = dispatch(name, args);
    EXPECT_TRUE(o.handled) << name;
    // Answered exactly once, before the dispatch returned.
    EXPECT_EQ(o.answers, 1) << name;
    // An assertion that stops the test, since the next line reads through the optional.
    ASSERT_TRUE(o.reply) << name;
    EXPECT_TRUE(o.reply->ok) << name << ": " << o.reply->error;
  }
  // set_response_display_cmd decodes its own members and answers itself.
  const Outcome set = dispatch("set_response_display_cmd",
                               json{{"key", "tab:1"}, {"entry", {{"cancelled", true}}}});
  EXPECT_TRUE(set.handled);
  EXPECT_EQ(set.answers, 1);
  ASSERT_TRUE(set.reply);
  EXPECT_TRUE(set.reply->ok) << set.reply->error;

  // The empty arguments make both commands fail without any network access, which is enough here:
  // what matters is that the name is taken and that the answer comes from another thread.
  for (std::string_view name : {"send_http_request", "download_release"}) {
    Later later = dispatch_async(name, json::object());
    EXPECT_TRUE(later.handled) << name;
    // Blocks until the task has answered, so no task of this test is still running when the
    // fixture resets the global state.
    auto [reply, thread] = later.answer.get();
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_NE(thread, later.caller) << name << " ran inside the dispatch";
  }
}

TEST_F(Dispatcher, NamesMatchExactlyAndCaseSensitively) {
  const std::vector<std::string> refused = {
      "Send_http_request",  // first letter upper case
      "SEND_HTTP_REQUEST",
      "get_request_log",    // 15 bytes: a prefix of get_request_logs
      "get_request_logsx",  // 17 bytes, the length of send_http_request
      "get_request_logs ",
      " get_request_logs",
      std::string("get_request_logs\0", 17),  // an embedded NUL is not the end of the name
      "download_releasE",                     // 16 bytes, one byte off
      "load_response_display_store_cmd_",     // 32 bytes
      "load_response_display_store_cm",       // 30 bytes
      "",
      "get",
      "plugin:fs|read_text_file",
      "read_credential_cmd",  // answered by the credential handler, not by this one
      "getRequestLogs",
  };
  // A refused name must return false and also leave the callback alone, so that another handler
  // can still answer the same call.
  for (const std::string& name : refused) {
    const Outcome o = dispatch(name, json::object());
    EXPECT_FALSE(o.handled) << '"' << name << '"';
    EXPECT_EQ(o.answers, 0) << '"' << name << '"';
  }
}

// ---- argument errors --------------------------------------------------------------------------

struct ArgCase {
  std::string command;
  json args;  // a string "<bytes>" stands for a raw byte payload
  std::string error;
};

TEST_F(Dispatcher, ArgumentErrorsHaveTheirExactTexts) {
  // A marker inside the table. The loop below turns a case whose arguments equal this text into a
  // bytes payload; the other cases use objects, so none can be mistaken for it.
  const json bytes = "<bytes>";
  // Covers the ways in which decoding can fail. For a required key, null and a key in the wrong
  // letter case both read as missing. A limit must be a JSON integer, so 2.0 is refused although
  // its value is whole, and so is the text "5".
  const std::vector<ArgCase> cases = {
      {"cancel_http_request", json::object(),
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "missing required key requestId"},
      {"cancel_http_request",
       {{"requestId", nullptr}},
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "missing required key requestId"},
      {"cancel_http_request",
       {{"requestid", "r1"}},
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "missing required key requestId"},
      {"cancel_http_request",
       {{"requestId", 7}},
       "invalid args `requestId` for command `cancel_http_request`: invalid type: integer `7`, "
       "expected a string"},
      {"cancel_http_request", bytes,
       "invalid args `requestId` for command `cancel_http_request`: command cancel_http_request "
       "expected a value for key requestId but the IPC call used a bytes payload"},
      {"get_request_logs",
       {{"limit", -1}},
       "invalid args `limit` for command `get_request_logs`: invalid value: integer `-1`, "
       "expected a non-negative integer"},
      {"get_request_logs",
       {{"limit", 1.5}},
       "invalid args `limit` for command `get_request_logs`: invalid type: floating point `1.5`, "
       "expected a non-negative integer"},
      {"get_request_logs", json::parse(R"({"limit": 2.0})"),
       "invalid args `limit` for command `get_request_logs`: invalid type: floating point `2.0`, "
       "expected a non-negative integer"},
      {"get_request_logs",
       {{"limit", "5"}},
       "invalid args `limit` for command `get_request_logs`: invalid type: string \"5\", "
       "expected a non-negative integer"},
      {"get_request_logs",
       {{"limit", true}},
       "invalid args `limit` for command `get_request_logs`: invalid type: boolean `true`, "
       "expected a non-negative integer"},
      {"get_request_logs",
       {{"limit", json::array({1})}},
       "invalid args `limit` for command `get_request_logs`: invalid type: sequence, expected a "
       "non-negative integer"},
      {"get_request_logs",
       {{"limit", json::object()}},
       "invalid args `limit` for command `get_request_logs`: invalid type: map, expected a "
       "non-negative integer"},
      {"get_request_logs", bytes,
       "invalid args `limit` for command `get_request_logs`: command get_request_logs expected a "
       "value for key limit but the IPC call used a bytes payload"},
      // Keys are read in the order of the command table: userId before userLabel.
      {"set_request_log_user_cmd",
       {{"userId", 5}, {"userLabel", false}},
       "invalid args `userId` for command `set_request_log_user_cmd`: invalid type: integer `5`, "
       "expected a string"},
      {"set_request_log_user_cmd",
       {{"userLabel", false}},
       "invalid args `userLabel` for command `set_request_log_user_cmd`: invalid type: boolean "
       "`false`, expected a string"},
      {"set_request_log_user_cmd", bytes,
       "invalid args `userId` for command `set_request_log_user_cmd`: command "
       "set_request_log_user_cmd expected a value for key userId but the IPC call used a bytes "
       "payload"},
      {"get_response_display_cmd", json::object(),
       "invalid args `key` for command `get_response_display_cmd`: command "
       "get_response_display_cmd missing required key key"},
      {"get_response_display_cmd", bytes,
       "invalid args `key` for command `get_response_display_cmd`: command "
       "get_response_display_cmd expected a value for key key but the IPC call used a bytes "
       "payload"},
      {"touch_response_display_cmd",
       {{"key", json::array()}},
       "invalid args `key` for command `touch_response_display_cmd`: invalid type: sequence, "
       "expected a string"},
      {"clear_response_display_cmd",
       {{"key", nullptr}},
       "invalid args `key` for command `clear_response_display_cmd`: command "
       "clear_response_display_cmd missing required key key"},
      {"set_response_display_cmd",
       {{"entry", {{"cancelled", true}}}},
       "invalid args `key` for command `set_response_display_cmd`: command "
       "set_response_display_cmd missing required key key"},
  };
  for (const ArgCase& c : cases) {
    const core::Args args =
        c.args == bytes ? core::Args::from_bytes() : core::Args::from_json(c.args);
    const Outcome o = dispatch(c.command, args);
    EXPECT_TRUE(o.handled) << c.command;
    // Stops the test unless there was exactly one answer, because the checks after it read through
    // the reply. The dumped arguments tell apart cases that share a command.
    ASSERT_EQ(o.answers, 1) << c.command << " " << c.args.dump();
    EXPECT_FALSE(o.reply->ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(o.reply->error, c.error) << c.command << " " << c.args.dump();
  }
  // None of these reached a body: no store file and no log file was written.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(Dispatcher, AnArgumentErrorLeavesTheStateAsItWas) {
  ASSERT_TRUE(
      dispatch("set_request_log_user_cmd", json{{"userId", "u1"}, {"userLabel", "Ann"}}).reply->ok);
  // The first argument is valid and the second is not. Both must be decoded before the body runs;
  // storing userId as soon as it is read would leave u2 next to Ann.
  const Outcome bad =
      dispatch("set_request_log_user_cmd", json{{"userId", "u2"}, {"userLabel", 3}});
  EXPECT_FALSE(bad.reply->ok);
  const request_log::RequestLogUser user = request_log::current_request_log_user();
  EXPECT_EQ(user.userId, "u1");
  EXPECT_EQ(user.userLabel, "Ann");
}

TEST_F(Dispatcher, CommandsWithoutArgumentsIgnoreABytesPayloadAndExtraMembers) {
  // Gives the clear command below an actual file to remove, so that the check for its absence
  // proves something.
  append_log_entries(1);
  // A bytes payload is an error only when a key is looked up in it. This command looks up none, so
  // it succeeds where get_request_logs would complain about limit.
  const Outcome load = dispatch("load_response_display_store_cmd", core::Args::from_bytes());
  ASSERT_TRUE(load.reply);
  EXPECT_TRUE(load.reply->ok) << load.reply->error;
  // Compares parsed values, so the order of the members does not matter here; other tests compare
  // the exact text.
  EXPECT_EQ(load.reply->value, json({{"order", json::array()}, {"entries", json::object()}}));

  const Outcome clear = dispatch("clear_request_logs_cmd", core::Args::from_bytes());
  ASSERT_TRUE(clear.reply);
  EXPECT_TRUE(clear.reply->ok) << clear.reply->error;
  EXPECT_TRUE(clear.reply->value.is_null());
  EXPECT_FALSE(std::filesystem::exists(log_));

  // The log is already gone and the limit is zero, so the list is empty either way. The point is
  // that the unknown member causes no error.
  const Outcome logs = dispatch("get_request_logs", json{{"limit", 0}, {"unrelated", "x"}});
  EXPECT_EQ(logs.reply->value, json::array());
}

#ifndef KELU_WITHOUT_ENGINE
// Being handled says nothing about the arguments here. Decoding happens in the task, so a missing
// key arrives as a normal error reply on another thread and the dispatch itself still returns
// true.
TEST_F(Dispatcher, AsynchronousCommandsDecodeInTheirTask) {
  // Accepted at once; the missing url is reported by the task.
  Later send = dispatch_async(
      "send_http_request",
      json{{"requestId", "r-missing-url"}, {"method", "GET"}, {"headers", json::object()}});
  ASSERT_TRUE(send.handled);
  auto [send_reply, send_thread] = send.answer.get();
  EXPECT_FALSE(send_reply.ok);
  EXPECT_EQ(send_reply.error,
            "invalid args `url` for command `send_http_request`: command send_http_request "
            "missing required key url");
  EXPECT_NE(send_thread, send.caller);

  // The second asynchronous command follows the same rule: destPath is given, and the reply names
  // only the missing url.
  Later download = dispatch_async("download_release", json{{"destPath", "/nowhere"}});
  ASSERT_TRUE(download.handled);
  auto [download_reply, download_thread] = download.answer.get();
  EXPECT_EQ(download_reply.error,
            "invalid args `url` for command `download_release`: command download_release missing "
            "required key url");
  EXPECT_NE(download_thread, download.caller);
}
#else
// Without the engine both names must still be taken, and the answer must still come from a task,
// so that a caller sees the same behaviour in time as with the engine. A url is passed to show
// that the error does not come from decoding.
TEST_F(Dispatcher, WithoutTheEngineItsCommandsAnswerAnErrorFromATask) {
  for (std::string_view name : {"send_http_request", "download_release"}) {
    Later later = dispatch_async(name, json{{"url", "http://127.0.0.1/"}});
    ASSERT_TRUE(later.handled) << name;
    auto [reply, thread] = later.answer.get();
    EXPECT_EQ(reply.error, "The HTTP engine is not part of this build") << name;
    EXPECT_NE(thread, later.caller) << name;
  }
}
#endif

// ---- the bodies behind the names --------------------------------------------------------------

TEST_F(Dispatcher, GetRequestLogsWritesEachEntryAsItsLine) {
  append_log_entries(3);
  // Newest first, each exactly as its line of the file (member order included), no blanks.
  std::vector<std::string> lines;
  // A log that cannot be read becomes an empty text, which the size assertion below then reports.
  std::istringstream file(test_support::read_file(log_).value_or(""));
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. It
  // also pins down the member order: a line rebuilt through nlohmann::json would have its members
  // sorted by name.
  ASSERT_EQ(lines[0].rfind(R"({"timestampUtc":")", 0), 0u) << lines[0];
  const Outcome logs = dispatch("get_request_logs", json{{"limit", 2}});
  ASSERT_TRUE(logs.reply && logs.reply->ok);
  EXPECT_EQ(logs.reply->json_text(), "[" + lines[2] + "," + lines[1] + "]");
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", 0}}).reply->json_text(), "[]");
}

TEST_F(Dispatcher, GetRequestLogsLimit) {
  // More than the default limit of 100, so that the default visibly cuts the list.
  append_log_entries(150);
  const json by_default = dispatch("get_request_logs", json::object()).reply->value;
  ASSERT_TRUE(by_default.is_array());
  EXPECT_EQ(by_default.size(), 100u);
  EXPECT_EQ(by_default.front()["url"], "http://127.0.0.1/149");  // newest first
  // For this optional argument null means the same as leaving it out, whereas a required key
  // reports null as missing.
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", nullptr}}).reply->value, by_default);
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", 100}}).reply->value, by_default);
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", 0}}).reply->value, json::array());
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", 3}}).reply->value.size(), 3u);
  const json all = dispatch("get_request_logs", json{{"limit", 150}}).reply->value;
  EXPECT_EQ(all.size(), 150u);
  // The largest limit must act as no limit: all 150 entries come back, with no overflow and no
  // attempt to reserve that much room.
  EXPECT_EQ(dispatch("get_request_logs", json{{"limit", std::numeric_limits<std::uint64_t>::max()}})
                .reply->value,
            all);
}

TEST_F(Dispatcher, RequestLogUserAndClear) {
  // Only the label is given. The missing userId must be stored as empty and not cause an error.
  ASSERT_TRUE(dispatch("set_request_log_user_cmd", json{{"userLabel", "Ann"}}).reply->ok);
  request_log::RequestLogUser user = request_log::current_request_log_user();
  EXPECT_EQ(user.userId, std::nullopt);
  EXPECT_EQ(user.userLabel, "Ann");

  ASSERT_TRUE(
      dispatch("set_request_log_user_cmd", json{{"userId", "u7"}, {"userLabel", "B"}}).reply->ok);
  // An empty object clears both values; missing members do not mean that the old ones are kept.
  // The two set just before make the difference visible.
  const Outcome cleared = dispatch("set_request_log_user_cmd", json::object());
  EXPECT_TRUE(cleared.reply->value.is_null());
  user = request_log::current_request_log_user();
  EXPECT_EQ(user.userId, std::nullopt);
  EXPECT_EQ(user.userLabel, std::nullopt);

  append_log_entries(2);
  ASSERT_TRUE(std::filesystem::exists(log_));
  const Outcome clear = dispatch("clear_request_logs_cmd", json::object());
  EXPECT_TRUE(clear.reply->ok);
  EXPECT_TRUE(clear.reply->value.is_null());
  // Clearing removes the file instead of emptying it, and the next check shows that reading a
  // missing log gives an empty list, not an error.
  EXPECT_FALSE(std::filesystem::exists(log_));
  EXPECT_EQ(dispatch("get_request_logs", json::object()).reply->value, json::array());
}

#ifndef KELU_WITHOUT_ENGINE
TEST_F(Dispatcher, CancelHttpRequest) {
  // Never sent: null, nothing registered.
  Outcome o = dispatch("cancel_http_request", json{{"requestId", "never-sent"}});
  EXPECT_TRUE(o.reply->ok);
  EXPECT_TRUE(o.reply->value.is_null());

  // The test keeps a second reference to the flag it registers, so it can see the command set it
  // without looking into the registry again.
  auto flag = std::make_shared<http::CancelFlag>(false);
  {
    // The guard must be released before the dispatch, hence the inner block: the command takes the
    // same mutex and would otherwise wait for this thread for ever.
    auto guard = http::cancel_registry().mutex.lock();
    http::cancel_registry().flags["r-running"] = flag;
  }
  o = dispatch("cancel_http_request", json{{"requestId", "r-running"}});
  EXPECT_TRUE(o.reply->value.is_null());
  EXPECT_TRUE(flag->load());

  // A poisoned lock must give an error reply even though the id is registered.
  http::cancel_registry().mutex.set_poisoned_for_test(true);
  o = dispatch("cancel_http_request", json{{"requestId", "r-running"}});
  EXPECT_FALSE(o.reply->ok);
  EXPECT_EQ(o.reply->error, "Cancel registry lock poisoned");
  // The lock was released again: it can be taken right away.
  http::cancel_registry().mutex.set_poisoned_for_test(false);
  {
    auto guard = http::cancel_registry().mutex.lock();
    // The registry outlives the test and reset_locks does not empty it, so the test removes its
    // own entry.
    http::cancel_registry().flags.erase("r-running");
  }
}
#endif

TEST_F(Dispatcher, DisplayStoreCommandsThroughTheirNames) {
  // A full entry, with a null response and a nested request, for comparing the reply's text member
  // by member. The second key gets an entry with only cancelled set, which shows that the other
  // members may be left out.
  const json entry = {{"response", nullptr},
                      {"errorMessage", "boom"},
                      {"failedRequest", {{"method", "GET"}, {"url", "http://127.0.0.1/"}}},
                      {"cancelled", false}};
  ASSERT_TRUE(
      dispatch("set_response_display_cmd", json{{"key", "tab:1"}, {"entry", entry}}).reply->ok);
  ASSERT_TRUE(
      dispatch("set_response_display_cmd", json{{"key", "tab:2"}, {"entry", {{"cancelled", true}}}})
          .reply->ok);
  // The replies are the records' own texts, members in their order.
  const std::string entry_text =
      R"({"response":null,"errorMessage":"boom",)"
      R"("failedRequest":{"method":"GET","url":"http://127.0.0.1/"},"cancelled":false})";
  EXPECT_EQ(dispatch("get_response_display_cmd", json{{"key", "tab:1"}}).reply->json_text(),
            entry_text);
  // An unknown key is no error: the reply is the JSON text null.
  EXPECT_EQ(dispatch("get_response_display_cmd", json{{"key", "tab:9"}}).reply->json_text(),
            "null");
  EXPECT_EQ(dispatch("load_response_display_store_cmd", json::object()).reply->value["order"],
            json({"tab:1", "tab:2"}));

  // Touching an entry moves its key to the end of the order, so tab:1, tab:2 becomes tab:2, tab:1.
  EXPECT_TRUE(
      dispatch("touch_response_display_cmd", json{{"key", "tab:1"}}).reply->value.is_null());
  EXPECT_EQ(dispatch("load_response_display_store_cmd", json::object()).reply->value["order"],
            json({"tab:2", "tab:1"}));

  EXPECT_TRUE(
      dispatch("clear_response_display_cmd", json{{"key", "tab:2"}}).reply->value.is_null());
  // Clearing must drop the key from the order as well as from the entries. The text comparison
  // also fixes that order is written before entries.
  EXPECT_EQ(dispatch("load_response_display_store_cmd", json::object()).reply->json_text(),
            R"({"order":["tab:1"],"entries":{"tab:1":)" + entry_text + "}}");
}

TEST_F(Dispatcher, DisplayStoreCommandsBeforeSetupAndWithAPoisonedLock) {
  // Expects two kinds of behaviour from the same fault: commands that change the store report the
  // error, while commands that only read it succeed with null or an empty store. In neither case
  // may a store file appear.
  auto check = [&](const std::string& error) {
    const json key = {{"key", "tab:1"}};
    EXPECT_EQ(dispatch("touch_response_display_cmd", key).reply->error, error);
    EXPECT_EQ(dispatch("clear_response_display_cmd", key).reply->error, error);
    const Outcome get = dispatch("get_response_display_cmd", key);
    EXPECT_TRUE(get.reply->ok);
    EXPECT_TRUE(get.reply->value.is_null());
    const Outcome load = dispatch("load_response_display_store_cmd", json::object());
    EXPECT_TRUE(load.reply->ok);
    EXPECT_EQ(load.reply->json_text(), R"({"order":[],"entries":{}})");
    EXPECT_FALSE(std::filesystem::exists(store_));
  };
  // Takes back the path set by the fixture, which gives the state before the program's setup.
  core::response_display_store_path().reset_for_test();
  check("Response display store path not initialized");

  core::response_display_store_path().set(store_);
  // The path is in place again by now, so the lock is the only thing left to fail. TearDown clears
  // the poisoning.
  response_display::response_display_store_lock().set_poisoned_for_test(true);
  check("Response display store lock poisoned");
}

// ---- the credential commands --------------------------------------------------------------------

TEST(CredentialCommands, ArgumentsAreCheckedBeforeTheStoreIsAsked) {
  struct Case {
    std::string command;
    // Holds finished arguments, so a bytes payload needs no marker as in ArgCase.
    core::Args args;
    std::string error;
  };
  // Credential names are matched with their letter case: memberSession is known, MemberSession is
  // not. The name is decoded and checked before the secret, so a call with a valid name and no
  // secret gets as far as the complaint about the secret.
  const std::vector<Case> cases = {
      {"read_credential_cmd", core::Args::from_json(json::object()),
       "invalid args `name` for command `read_credential_cmd`: command read_credential_cmd "
       "missing required key name"},
      {"read_credential_cmd", core::Args::from_json({{"name", "someoneElse"}}),
       "invalid args `name` for command `read_credential_cmd`: unknown credential someoneElse"},
      {"delete_credential_cmd", core::Args::from_json({{"name", "MemberSession"}}),
       "invalid args `name` for command `delete_credential_cmd`: unknown credential "
       "MemberSession"},
      {"write_credential_cmd", core::Args::from_json({{"name", 1}}),
       "invalid args `name` for command `write_credential_cmd`: invalid type: integer `1`, "
       "expected a string"},
      {"write_credential_cmd", core::Args::from_json({{"name", "memberSession"}}),
       "invalid args `secret` for command `write_credential_cmd`: command write_credential_cmd "
       "missing required key secret"},
      {"write_credential_cmd", core::Args::from_bytes(),
       "invalid args `name` for command `write_credential_cmd`: command write_credential_cmd "
       "expected a value for key name but the IPC call used a bytes payload"},
  };
  for (const Case& c : cases) {
    int answers = 0;
    std::optional<core::Reply> reply;
    // The callback captures locals by reference, which works because these errors are answered
    // before the handler returns; the count below confirms it.
    EXPECT_TRUE(credential_handler(c.command, c.args, [&](core::Reply r) {
      ++answers;
      reply = std::move(r);
    })) << c.command;
    ASSERT_EQ(answers, 1) << c.command;
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->error, c.error);
  }
  // A near miss, a wrong letter case and a name of the other handler: each must return false and
  // leave the callback uncalled.
  for (std::string_view other : {"read_credential", "Read_credential_cmd", "get_request_logs"}) {
    bool answered = false;
    EXPECT_FALSE(credential_handler(other, core::Args{}, [&](core::Reply) { answered = true; }))
        << other;
    EXPECT_FALSE(answered);
  }
}

// A store in memory that counts how often it is read.
struct FakeStore {
  // Guards both maps, because the early read may run on another thread than the test.
  std::mutex mutex;
  std::map<std::string, std::string> entries;
  std::map<std::string, int> reads;

  // Supplies the read, write and delete functions in that order. They capture this, so the fake
  // must outlive its use as the credential store.
  CredentialStore store() {
    return {[this](const std::string& name) {
              std::lock_guard lock(mutex);
              ++reads[name];
              auto it = entries.find(name);
              // A missing entry is a successful read without a value, which the read command turns
              // into null.
              return platform::CredentialResult{
                  true, it == entries.end() ? std::nullopt : std::optional(it->second), {}};
            },
            [this](const std::string& name, const std::string& secret) {
              std::lock_guard lock(mutex);
              entries[name] = secret;
              return platform::CredentialResult{};
            },
            [this](const std::string& name) {
              std::lock_guard lock(mutex);
              entries.erase(name);
              return platform::CredentialResult{};
            }};
  }
};

// Usable only for calls that are answered before credential_handler returns: the callback writes
// to a local, and the result is read without a check.
core::Reply credential_call(std::string_view command, json args) {
  std::optional<core::Reply> reply;
  credential_handler(command, core::Args::from_json(args),
                     [&](core::Reply r) { reply = std::move(r); });
  return *reply;
}

TEST(CredentialCommands, TheEarlyReadAnswersTheStartsReadsAndNeverAfterAChange) {
  FakeStore fake;
  fake.entries = {{"memberSession", "early token"}, {"customProxyPassword", "early password"}};
  // Takes the mutex too, since an early read could be counting at the same moment. A name that was
  // not read yet gives 0.
  auto reads = [&](const std::string& name) {
    std::lock_guard lock(fake.mutex);
    return fake.reads[name];
  };
  // The store has to be in place before the early reads start, because they read from it.
  use_credential_store(fake.store());
  start_credential_reads();

  // The start's reads (the start script's and the interface's) are answered from the early
  // read: the store is not asked again.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(credential_call("read_credential_cmd", {{"name", "memberSession"}}).value,
              "early token");
  }
  // One read in total, although the command was called twice: both answers came from the early
  // read.
  EXPECT_EQ(reads("memberSession"), 1);

  // A write: the next read sees the written secret, not the early one.
  ASSERT_TRUE(
      credential_call("write_credential_cmd", {{"name", "customProxyPassword"}, {"secret", "new"}})
          .ok);
  // The early value was "early password", so getting "new" shows that a write makes the early
  // answer for that name unusable.
  EXPECT_EQ(credential_call("read_credential_cmd", {{"name", "customProxyPassword"}}).value, "new");

  // A delete likewise.
  ASSERT_TRUE(credential_call("delete_credential_cmd", {{"name", "memberSession"}}).ok);
  EXPECT_TRUE(credential_call("read_credential_cmd", {{"name", "memberSession"}}).value.is_null());

  // Once the start is over, reads go to the store again.
  start_credential_reads(std::chrono::milliseconds(0));
  {
    std::lock_guard lock(fake.mutex);
    // Changed directly in the fake and not through a command, so no write could have discarded an
    // early value. Only a fresh read of the store can return this text.
    fake.entries["memberSession"] = "later token";
  }
  EXPECT_EQ(credential_call("read_credential_cmd", {{"name", "memberSession"}}).value,
            "later token");
  // Detaches the fake before it goes out of scope, since the store functions point to it.
  use_credential_store({});
}

}  // namespace
}  // namespace kelu::app
