// One page -> host call through the bridge: the list decides before any plug-in runs, the
// program's own commands need no grant, and the file and opener plug-ins keep to their scopes
// over the folders of this platform.

#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context_fixture.hpp"
#include "core/store_paths.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"
#include "support/scratch.hpp"

namespace kelu::shell {
namespace {

namespace fs = std::filesystem;
using kelu::test_support::EnvVar;
using nlohmann::json;

// Sends commands through Bridge::route on a real Host, with the registered and built-in plug-ins
// behind it, and checks the reply each one gives. The fixture points the folder variables into a
// scratch directory before it builds the host and the bridge, so scopes, stores and file commands
// work on throwaway folders. Most tests use call(), which needs the answer before route returns.
// The last test calls route itself, because the update check answers from another thread and the
// save dialog stays open.
class BridgeCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every folder here except "outside" is given to a variable below. "outside" stays uncovered,
    // so it can stand for a place no scope reaches.
    for (const char* sub :
         {"home", "downloads", "documents", "desktop", "tmp", "data", "outside"}) {
      fs::create_directories(dir_ / sub);
    }
    // The overrides are kept in env_ because they must last for the whole test, not just for
    // SetUp.
    auto set = [this](const char* name, const fs::path& value) {
      env_.push_back(std::make_unique<EnvVar>(name, value.string()));
    };
    set("HOME", dir_ / "home");
    set("XDG_DOWNLOAD_DIR", dir_ / "downloads");
    set("XDG_DOCUMENTS_DIR", dir_ / "documents");
    set("XDG_DESKTOP_DIR", dir_ / "desktop");
    set("TMPDIR", dir_ / "tmp");
    set("XDG_DATA_HOME", dir_ / "data");
    // The store paths are reset after the variables are set and before the host is built, so the
    // stores belong to this test's data folder. AllowedCommandsAnswer depends on this when it
    // expects an empty request log.
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
    plugins_ = registered_plugins();
    for (auto& p : builtin_plugins()) plugins_.push_back(std::move(p));
    host_ = std::make_unique<Host>(test_support::shared_context());
    // The bridge is built on a reference to the host, so the host has to exist first and outlive
    // it.
    bridge_ = std::make_unique<Bridge>(*host_, plugins_);
  }
  // Takes things down in the reverse order of SetUp: the bridge goes before the host it refers to,
  // and the variables are released last so that they still hold while the host is destroyed.
  void TearDown() override {
    bridge_.reset();
    host_.reset();
    env_.clear();
  }

  // Routes one command and returns its reply. The callback writes to local variables by reference,
  // so this suits only commands that answer before route returns. If no answer comes, the reply
  // stays the "no answer" failure.
  core::Reply call(const std::string& cmd, const json& args, bool trusted = true) {
    int answers = 0;
    core::Reply reply = core::Reply::failure("no answer");
    bridge_->route(cmd, core::Args::from_json(args), trusted, [&](core::Reply r) {
      ++answers;
      reply = std::move(r);
    });
    // A command must answer exactly once. The counter catches a second answer as well as a missing
    // one, which the reply alone would not show.
    EXPECT_EQ(answers, 1) << cmd;
    return reply;
  }

  // Declared first and therefore destroyed last, after everything that may still use files in it.
  kelu::test_support::ScratchDir dir_;
  std::vector<std::unique_ptr<EnvVar>> env_;
  PluginList plugins_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Bridge> bridge_;
};

TEST_F(BridgeCalls, ScopeVariablesAreTheUsersFolders) {
  // The names passed in are scope variables, not environment variables: "TEMP" is answered from
  // TMPDIR, and both "APPDATA" and "LOCALAPPDATA" from XDG_DATA_HOME.
  const ScopeVariableResolver resolve = host_->scope_resolver();
  EXPECT_EQ(resolve("HOME"), dir_ / "home");
  EXPECT_EQ(resolve("DOWNLOAD"), dir_ / "downloads");
  EXPECT_EQ(resolve("DOCUMENT"), dir_ / "documents");
  EXPECT_EQ(resolve("DESKTOP"), dir_ / "desktop");
  EXPECT_EQ(resolve("TEMP"), dir_ / "tmp");
  EXPECT_EQ(resolve("APPDATA"), dir_ / "data");
  EXPECT_EQ(resolve("LOCALAPPDATA"), dir_ / "data");
  EXPECT_EQ(resolve("RESOURCE"), std::nullopt);
  // Names are matched with their case, so "home" is unknown although "HOME" resolves.
  EXPECT_EQ(resolve("home"), std::nullopt);

  // Without the variables: the user-dirs file, else the usual names under home.
  EnvVar download("XDG_DOWNLOAD_DIR", std::nullopt);
  // These overrides are local and lie on top of the fixture's. The resolver made at the top is
  // asked again afterwards, so it has to read the environment at each call and not once when it is
  // created.
  EnvVar documents("XDG_DOCUMENTS_DIR", std::nullopt);
  EnvVar config("XDG_CONFIG_HOME", (dir_ / "config").string());
  // The file names only the download folder. "$HOME/Fetched" has its $HOME expanded to the scratch
  // home, and the comment line is passed over.
  kelu::test_support::write_file(dir_ / "config" / "user-dirs.dirs",
                                 "# written by the desktop\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
  EXPECT_EQ(resolve("DOWNLOAD"), dir_ / "home" / "Fetched");
  // With no entry in the file, the usual name under home is used. home/Documents was never
  // created, so a folder need not exist to be resolved.
  EXPECT_EQ(resolve("DOCUMENT"), dir_ / "home" / "Documents");
}

TEST_F(BridgeCalls, TheListDecidesBeforeAnyPlugin) {
  // "trusted" is handed on to route and tells whether the page comes from the program's own
  // origin.
  struct Case {
    std::string cmd;
    bool trusted;
    std::string error;
  };
  // There are two kinds of refusal. A plug-in command without a grant, or any command here from an
  // untrusted page, gets the ACL text, even plugin:app|version, which is granted to a trusted
  // page. A trusted page that asks for an unknown command of the program gets "not found";
  // get_request_log lacks only the final "s" of a real one.
  const std::vector<Case> cases = {
      {"plugin:window|destroy", true, "Command plugin:window|destroy not allowed by ACL"},
      {"plugin:window|set_focusable", true,
       "Command plugin:window|set_focusable not allowed by ACL"},
      {"plugin:fs|remove", true, "Command plugin:fs|remove not allowed by ACL"},
      {"plugin:shell|execute", true, "Command plugin:shell|execute not allowed by ACL"},
      {"plugin:app|version", false, "Command plugin:app|version not allowed by ACL"},
      // A page of another origin gets nothing, not even the program's own commands.
      {"get_request_logs", false, "Command get_request_logs not allowed by ACL"},
      {"get_request_log", true, "Command get_request_log not found"},
      {"Send_http_request", true, "Command Send_http_request not found"},
      {"nothing", true, "Command nothing not found"},
  };
  for (const Case& c : cases) {
    // The arguments are empty on purpose. The error text is compared in full, so a complaint about
    // missing arguments in place of the refusal would fail the test.
    const core::Reply r = call(c.cmd, json::object(), c.trusted);
    EXPECT_FALSE(r.ok) << c.cmd;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(BridgeCalls, AllowedCommandsAnswer) {
  // The version is expected again in the rows of the last test, so both places change together.
  EXPECT_EQ(call("plugin:app|version", json::object()).value, "1.0.7");
  EXPECT_EQ(call("plugin:app|name", json::object()).value, "kelu");
  EXPECT_EQ(call("plugin:app|identifier", json::object()).value, "com.kelu.desktop");
  // The program's own commands need no grant.
  const core::Reply logs = call("get_request_logs", json::object());
  EXPECT_TRUE(logs.ok) << logs.error;
  // The log is an empty list, not null or an error, when nothing has been stored yet.
  EXPECT_EQ(logs.json_text(), "[]");
  // Allowed but not part of this shell: a clear text that names the command.
  for (const std::string cmd : {"plugin:tray|new", "plugin:menu|popup", "plugin:updater|install"}) {
    const core::Reply r = call(cmd, json::object());
    EXPECT_FALSE(r.ok) << cmd;
    // Only the presence of the command name is checked, so the rest of the wording may change
    // freely.
    EXPECT_NE(r.error.find(cmd), std::string::npos) << r.error;
  }
}

TEST_F(BridgeCalls, ThePageCanListenForTheCloseRequestAndStopAgain) {
  EXPECT_FALSE(host_->has_listeners(close_requested_event));
  // The listen command answers with the handler number it was given, 7 here, and unlisten later
  // takes that number as its eventId.
  const json args = {
      {"event", close_requested_event}, {"target", {{"kind", "Any"}}}, {"handler", 7}};
  EXPECT_EQ(call("plugin:event|listen", args).value, 7);
  // A second listener for the same event, this time without a target, which shows that the target
  // may be left out.
  EXPECT_EQ(call("plugin:event|listen", {{"event", close_requested_event}, {"handler", 8}}).value,
            8);
  EXPECT_TRUE(host_->has_listeners(close_requested_event));
  EXPECT_TRUE(call("plugin:event|unlisten", {{"event", close_requested_event}, {"eventId", 7}}).ok);
  // Removing 7 leaves 8 in place, so the event counts as listened to until its last listener is
  // gone.
  EXPECT_TRUE(host_->has_listeners(close_requested_event));
  EXPECT_TRUE(call("plugin:event|unlisten", {{"event", close_requested_event}, {"eventId", 8}}).ok);
  EXPECT_FALSE(host_->has_listeners(close_requested_event));

  EXPECT_EQ(call("plugin:event|listen", {{"event", "x"}}).error,
            "invalid args `handler` for command `plugin:event|listen`: command "
            "plugin:event|listen missing required key handler");
  // A listen call that fails on its arguments must not leave a half-registered listener behind.
  EXPECT_FALSE(host_->has_listeners("x"));
}

TEST_F(BridgeCalls, TextFilesStayInsideTheirScopes) {
  const fs::path temp_file = dir_ / "tmp" / "note.txt";
  kelu::test_support::write_file(temp_file, "from temp");

  // The temporary folder: read yes, write no.
  core::Reply r = call("plugin:fs|read_text_file", {{"path", temp_file.string()}});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "from temp");
  r = call("plugin:fs|write_text_file", {{"path", temp_file.string()}, {"contents", "changed"}});
  EXPECT_FALSE(r.ok);
  // The error repeats the path as the page sent it.
  EXPECT_EQ(r.error, "forbidden path: " + temp_file.string());
  // The refusal has to come before the file is opened for writing; otherwise the old text could
  // already be cut off.
  EXPECT_EQ(kelu::test_support::read_file(temp_file), "from temp");

  // Each user folder and the app data folder can be written and read back.
  for (const char* sub : {"home", "downloads", "documents", "desktop", "data"}) {
    // saved.json does not exist yet, so the scope check must also accept a path whose last part is
    // missing.
    const fs::path p = dir_ / sub / "saved.json";
    r = call("plugin:fs|write_text_file", {{"path", p.string()}, {"contents", "{}"}});
    EXPECT_TRUE(r.ok) << sub << ": " << r.error;
    EXPECT_EQ(kelu::test_support::read_file(p), "{}") << sub;
    EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", p.string()}}).value, "{}") << sub;
  }

  // Outside every folder, by name, by "..", through a link.
  kelu::test_support::write_file(dir_ / "outside" / "secret.txt", "secret");
  // One link leads to an existing folder outside, the other to a file that does not exist. Writing
  // through the second would create planted.txt outside the scope.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "home" / "out");
  fs::create_symlink(dir_ / "outside" / "planted.txt", dir_ / "home" / "dangling");
  // Three spellings of the same file. Comparing the text of the path would let the second and
  // third pass, since both begin with the home folder.
  for (const fs::path& p :
       {dir_ / "outside" / "secret.txt", dir_ / "home" / ".." / "outside" / "secret.txt",
        dir_ / "home" / "out" / "secret.txt"}) {
    r = call("plugin:fs|read_text_file", {{"path", p.string()}});
    EXPECT_FALSE(r.ok) << p;
    EXPECT_EQ(r.error, "forbidden path: " + p.string());
    r = call("plugin:fs|write_text_file", {{"path", p.string()}, {"contents", "overwritten"}});
    EXPECT_FALSE(r.ok) << p;
  }
  // None of the three write attempts above may have changed the file.
  EXPECT_EQ(kelu::test_support::read_file(dir_ / "outside" / "secret.txt"), "secret");
  r = call("plugin:fs|write_text_file",
           {{"path", (dir_ / "home" / "dangling").string()}, {"contents", "planted"}});
  EXPECT_FALSE(r.ok);
  // An error reply alone would not prove that nothing was created, so the link's target is looked
  // for as well.
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "planted.txt"));

  // A missing path is reported as an argument error, not as a forbidden path.
  r = call("plugin:fs|read_text_file", json::object());
  EXPECT_EQ(r.error,
            "invalid args `path` for command `plugin:fs|read_text_file`: command "
            "plugin:fs|read_text_file missing required key path");
}

TEST_F(BridgeCalls, TheOpenerRefusesOtherSchemesAndOutsidePaths) {
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:void(0)"}) {
    const core::Reply r = call("plugin:opener|open_url", {{"url", url}});
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.error, "Not allowed to open url " + url);
  }
  // The file really exists, so the refusals below come from the scope and not from a missing file.
  const fs::path outside = dir_ / "outside" / "tool.sh";
  kelu::test_support::write_file(outside, "#!/bin/sh\n");
  const std::vector<std::pair<std::string, json>> calls = {
      {"plugin:opener|open_path", {{"path", outside.string()}}},
      {"plugin:opener|reveal_item_in_dir", {{"paths", {outside.string()}}}},
      // One path outside the scope refuses the whole list.
      {"plugin:opener|reveal_item_in_dir",
       {{"paths", {(dir_ / "home").string(), outside.string()}}}},
  };
  for (const auto& [cmd, args] : calls) {
    const core::Reply r = call(cmd, args);
    EXPECT_FALSE(r.ok) << cmd;
    // The error names the path that failed. In the last call the allowed home folder comes first,
    // yet the text carries the outside path.
    EXPECT_EQ(r.error, "Not allowed to open path " + outside.string());
  }
  // The shell plug-in's own address rule.
  const core::Reply shell = call("plugin:shell|open", {{"path", "file:///etc/passwd"}});
  EXPECT_FALSE(shell.ok);
  EXPECT_EQ(shell.error, "Scoped shell IO error: the address is not allowed: file:///etc/passwd");
}

// Every plug-in command the interface calls, with the arguments as the page sends them: none
// is refused by the list, none fails on its argument names, and those that answer at once
// answer what the page expects.
TEST_F(BridgeCalls, PluginCommandsTakeTheArgumentsThePageSends) {
  // The system handler records what it is given; without a session bus the reveal falls back
  // to opening the folder through it.
  const fs::path bin = dir_ / "bin";
  const fs::path opened = dir_ / "opened.log";
  kelu::test_support::write_file(bin / "xdg-open",
                                 "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
  // The script needs the execute bit, or it could not be started from PATH.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  EnvVar path("PATH", bin.string() + ":/usr/bin:/bin");
  // No socket exists at this address, so the reveal cannot reach a file manager over the bus.
  EnvVar bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_ / "no-bus").string());
  const fs::path saved = dir_ / "home" / "export.json";
  kelu::test_support::write_file(saved, "{}");

  // "value" is compared only for rows that answer at once; rows with either flag set leave the
  // loop body earlier.
  struct Row {
    std::string cmd;
    json args;
    std::optional<json> value;   // the answer; nullopt: any answer that is not an argument error
    bool answers_later = false;  // the dialog answers when the user closes it
    bool answers_async = false;  // answered from another thread (the update check fetches)
  };
  // The order of the file rows matters: saved starts as "{}", the write row replaces it with
  // "[1]", and the read row then expects "[1]".
  const std::vector<Row> rows = {
      {"plugin:app|version", json::object(), json("1.0.7")},
      {"plugin:updater|check", json::object(), std::nullopt, false, true},
      {"plugin:updater|download_and_install",
       {{"onEvent", {{"__channel", 1}}}, {"rid", 1}},
       std::nullopt},
      {"plugin:path|resolve_directory", {{"directory", 7}}, json((dir_ / "downloads").string())},
      {"plugin:path|join",
       {{"paths", {(dir_ / "downloads").string(), "kelu-1.0.8.exe"}}},
       json((dir_ / "downloads" / "kelu-1.0.8.exe").string())},
      {"plugin:path|dirname", {{"path", saved.string()}}, json((dir_ / "home").string())},
      {"plugin:dialog|save",
       {{"options",
         {{"defaultPath", "export.json"},
          {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}}}},
       std::nullopt,
       true},
      {"plugin:fs|write_text_file", {{"path", saved.string()}, {"contents", "[1]"}}, json(nullptr)},
      {"plugin:fs|read_text_file", {{"path", saved.string()}}, json("[1]")},
      {"plugin:opener|reveal_item_in_dir", {{"paths", {saved.string()}}}, json(nullptr)},
      {"plugin:opener|open_path", {{"path", (dir_ / "home").string()}}, json(nullptr)},
      {"plugin:event|listen",
       {{"event", "kelu://close-requested"}, {"target", {{"kind", "Any"}}}, {"handler", 3}},
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cmd);
    // The grant is asked for directly as well, so a missing one shows up as such and not just as
    // an odd reply.
    EXPECT_TRUE(host_->capabilities().allows(row.cmd, "main", true));
    if (row.answers_async) {
      // The promise is shared with the callback because the answer may arrive after the wait below
      // has given up and the test has returned.
      auto answer = std::make_shared<std::promise<core::Reply>>();
      auto once = std::make_shared<std::once_flag>();
      bridge_->route(row.cmd, core::Args::from_json(row.args), true, [answer, once](core::Reply r) {
        // Only the first answer is kept, since setting a promise twice throws.
        std::call_once(*once, [&] { answer->set_value(std::move(r)); });
      });
      auto done = answer->get_future();
      // ASSERT leaves the test on a timeout, because get() on a future that is not ready would
      // block.
      ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
      const core::Reply r = done.get();
      // The check may fail for reasons such as a missing network, so success is not required, only
      // that the arguments were understood and the command exists.
      EXPECT_EQ(r.error.find("invalid args"), std::string::npos) << r.error;
      EXPECT_EQ(r.error.find("not implemented"), std::string::npos) << r.error;
      continue;
    }
    int answers = 0;
    core::Reply reply = core::Reply::failure("no answer");
    bridge_->route(row.cmd, core::Args::from_json(row.args), true, [&](core::Reply r) {
      ++answers;
      reply = std::move(r);
    });
    if (row.answers_later) {
      // The dialog is still open when route returns, so an answer at this point would mean that it
      // was never shown.
      EXPECT_EQ(answers, 0) << reply.error;
      continue;
    }
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(reply.error.find("invalid args"), std::string::npos) << reply.error;
    EXPECT_EQ(reply.error.find("not implemented"), std::string::npos) << reply.error;
    // Rows without a value may still answer with a failure of another kind; only the two texts
    // above are ruled out for them.
    if (row.value) {
      EXPECT_TRUE(reply.ok) << reply.error;
      EXPECT_EQ(reply.value, *row.value);
    }
  }
  // process|restart would start this test binary again: only its grant is checked.
  EXPECT_TRUE(host_->capabilities().allows("plugin:process|restart", "main", true));

  // The reveal opened the saved file's folder, the open the home folder.
  for (int i = 0; i < 100 && kelu::test_support::read_file(opened).value_or("").size() < 2; ++i) {
    // The opener runs as a separate process, so the log is polled, for at most 100 rounds of 50 ms
    // or about 5 seconds. A log that does not exist yet counts as empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string home_uri = "file://" + (dir_ / "home").string();
  // saved lies directly in home, so revealing it and opening home produce the same line, and the
  // order in which the two processes write does not matter.
  EXPECT_EQ(kelu::test_support::read_file(opened), home_uri + "\n" + home_uri + "\n");
}

}  // namespace
}  // namespace kelu::shell
