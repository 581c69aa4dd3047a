// The capability list as embedded in this build: the allowed commands, the window and origin
// rule, the four path scopes and the opener's URL scope.

#include "shell/capabilities.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context_fixture.hpp"
#include "support/scratch.hpp"

namespace kelu::shell {
namespace {

namespace fs = std::filesystem;

// Puts the embedded capability list through its questions: may this command run for this window
// and origin, may this address be opened, may this command touch this path. The command tests
// compare it with a full list written out by hand, and the address and pattern tests use tables of
// examples. The path tests build real folders and links in a scratch directory and pass in a
// resolver that maps scope variables to them, so the user's own folders play no part. All tests
// share one read-only list from the shared context.
const CapabilityList& caps() { return *test_support::shared_context().capabilities; }

// Builds full command names from a plug-in and its short names: "fs" with "read_text_file" gives
// "plugin:fs|read_text_file".
std::vector<std::string> granted(const std::string& plugin, const std::vector<std::string>& cmds) {
  std::vector<std::string> out;
  for (const auto& c : cmds) out.push_back("plugin:" + plugin + "|" + c);
  return out;
}

// Every command the interface may call, by plug-in.
std::vector<std::string> expected_commands() {
  // Written out by hand and not read from the list under test, so a grant added or dropped by
  // accident shows up as a difference.
  std::vector<std::vector<std::string>> groups = {
      granted("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                      "supports_multiple_windows", "version", "shell_version"}),
      granted("dialog", {"message", "open", "save"}),
      granted("event", {"emit", "emit_to", "listen", "unlisten"}),
      granted("fs", {"read_text_file", "write_text_file"}),
      granted("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
      granted("menu", {"append",
                       "create_default",
                       "get",
                       "insert",
                       "is_checked",
                       "is_enabled",
                       "items",
                       "new",
                       "popup",
                       "prepend",
                       "remove",
                       "remove_at",
                       "set_accelerator",
                       "set_as_app_menu",
                       "set_as_help_menu_for_nsapp",
                       "set_as_window_menu",
                       "set_as_windows_menu_for_nsapp",
                       "set_checked",
                       "set_enabled",
                       "set_icon",
                       "set_text",
                       "text"}),
      granted("opener", {"open_path", "open_url", "reveal_item_in_dir"}),
      granted("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                       "resolve", "resolve_directory"}),
      granted("process", {"exit", "restart"}),
      granted("resources", {"close"}),
      granted("shell", {"open"}),
      granted("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                       "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                       "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}),
      granted("updater", {"check", "download", "download_and_install", "install"}),
      granted("webview",
              {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}),
      granted("window", {"activity_name",
                         "available_monitors",
                         "close",
                         "current_monitor",
                         "cursor_position",
                         "get_all_windows",
                         "inner_position",
                         "inner_size",
                         "internal_toggle_maximize",
                         "is_always_on_top",
                         "is_closable",
                         "is_decorated",
                         "is_enabled",
                         "is_focused",
                         "is_fullscreen",
                         "is_maximizable",
                         "is_maximized",
                         "is_minimizable",
                         "is_minimized",
                         "is_resizable",
                         "is_visible",
                         "monitor_from_point",
                         "outer_position",
                         "outer_size",
                         "primary_monitor",
                         "scale_factor",
                         "scene_identifier",
                         "theme",
                         "title"}),
  };
  std::vector<std::string> all;
  // Joins the groups into one flat list; the grouping serves only the reader.
  for (auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

TEST(CapabilityList, ExactlyTheListedCommandsForWindowMainOfOurOrigin) {
  const std::vector<std::string> expected = expected_commands();
  // The three counts work together. 108 names are expected, none of them twice, and the list holds
  // 108. As each expected name is also allowed below, the list can hold nothing beyond them. A new
  // grant therefore needs its name above and a new number in all three lines.
  ASSERT_EQ(expected.size(), 108u);
  ASSERT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 108u);
  EXPECT_EQ(caps().command_count(), 108u);
  for (const std::string& cmd : expected) {
    // Command, window and origin must all match. Each of the following lines changes just one of
    // them and must turn the answer to no, and "Main" shows that the window name is compared with
    // its case.
    EXPECT_TRUE(caps().allows(cmd, "main", true)) << cmd;
    EXPECT_FALSE(caps().allows(cmd, "main", false)) << cmd << " from another origin";
    EXPECT_FALSE(caps().allows(cmd, "other", true)) << cmd << " from another window";
    EXPECT_FALSE(caps().allows(cmd, "Main", true)) << cmd;
  }
  // "main" is the only window the list names, so a second window starts without any grant.
  EXPECT_EQ(caps().windows(), std::set<std::string>{"main"});
}

TEST(CapabilityList, EverythingElseIsRefused) {
  // The first entries are well-formed commands that have no grant. The later ones are near misses
  // of the granted plugin:window|close: other case, a trailing blank, a letter short, an empty
  // part, a missing prefix, a wrong separator. They show that names are compared whole, with no
  // trimming and no prefix match.
  const std::vector<std::string> refused = {
      "plugin:window|destroy",
      "plugin:window|set_focusable",
      "plugin:window|set_size",
      "plugin:window|set_min_size",
      "plugin:window|set_position",
      "plugin:window|set_focus",
      "plugin:window|set_title",
      "plugin:window|create",
      "plugin:webview|create_webview",
      "plugin:webview|create_webview_window",
      "plugin:fs|read_file",
      "plugin:fs|read_dir",
      "plugin:fs|remove",
      "plugin:fs|write_file",
      "plugin:shell|execute",
      "plugin:shell|spawn",
      "plugin:shell|kill",
      "plugin:window|Close",
      "plugin:Window|close",
      "plugin:window|close ",
      "plugin:window|clos",
      "plugin:window|",
      "plugin:|close",
      "window|close",
      "plugin:window:close",
      "",
  };
  for (const std::string& cmd : refused) {
    // The quotes in the message make the empty name and the trailing blank visible when a case
    // fails.
    EXPECT_FALSE(caps().allows(cmd, "main", true)) << '"' << cmd << '"';
  }
  // The wording is pinned because it reaches the page as the error text; the bridge tests expect
  // the same sentence.
  EXPECT_EQ(CapabilityList::refusal_text("plugin:window|destroy"),
            "Command plugin:window|destroy not allowed by ACL");
  EXPECT_EQ(CapabilityList::refusal_text("plugin:window|set_focusable"),
            "Command plugin:window|set_focusable not allowed by ACL");
}

TEST(CapabilityList, OpenerUrlScope) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"mailto:someone@example.com", true}, {"tel:+441234", true},
      {"http://127.0.0.1:8080/x", true},    {"https://example.com/path?q=1", true},
      {"file:///etc/passwd", false},        {"file:/etc/passwd", false},
      {"ftp://example.com/file", false},    {"javascript:alert(1)", false},
      {"data:text/html,hi", false},         {"kelu://localhost/index.html", false},
      {"smb://host/share", false},          {" https://example.com", false},
      {"httpx://example.com", false},       {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(caps().url_allowed(c.url), c.allowed) << c.url;
}

TEST(CapabilityList, GlobPatterns) {
  EXPECT_TRUE(glob_match("https://*", "https://a"));
  // The first star takes "xx" and the second "yy", which leaves the final "c" to match.
  EXPECT_TRUE(glob_match("a*b*c", "axxbyyc"));
  // Without the closing "c" the pattern fails, so a pattern must cover the text to its end.
  EXPECT_FALSE(glob_match("a*b*c", "axxbyy"));
  // A star may stand for nothing at all.
  EXPECT_TRUE(glob_match("*", ""));
  // Letters are compared with their case, so an upper-case scheme does not match a lower-case
  // pattern.
  EXPECT_FALSE(glob_match("mailto:*", "MAILTO:x"));
  // The match starts at the first character; "tel:" further along in the text does not count.
  EXPECT_FALSE(glob_match("tel:*", "xtel:1"));
}

// Seven sibling folders for the seven variables, and one folder outside all of them.
class PathScopes : public ::testing::Test {
 protected:
  // Builds the tree the path tests walk through. The folders come first, because the files and
  // links are placed inside them.
  void SetUp() override {
    for (const auto& [variable, folder] : folders_) fs::create_directories(dir_ / folder);
    fs::create_directories(dir_ / "outside");
    // Its name begins with "home", so a check that compared paths as plain text would take it for
    // part of the home folder.
    fs::create_directories(dir_ / "home-evil");
    for (const auto& [variable, folder] : folders_) touch(dir_ / folder / "a.txt");
    touch(dir_ / "outside" / "a.txt");
    touch(dir_ / "home-evil" / "a.txt");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "home" / "to-outside");
    // A link in the other direction: it lies outside but leads into an allowed folder.
    fs::create_directory_symlink(dir_ / "home", dir_ / "outside" / "to-home");
    fs::create_symlink(dir_ / "outside" / "a.txt", dir_ / "home" / "file-link");
    // not-yet.txt is never created, so this link has no target to resolve.
    fs::create_symlink(dir_ / "outside" / "not-yet.txt", dir_ / "home" / "dangling");
    // A relative link target is read from the folder that holds the link, so "../outside" seen
    // from home is the outside folder.
    fs::create_directory_symlink("../outside", dir_ / "home" / "relative-out");
  }

  // Returns a lookup over folders_, with the names in "unknown" answered as if the system could
  // not tell them. The set is copied into the function, but the fixture is held by pointer, so the
  // function must not be used after the test object is gone.
  ScopeVariableResolver resolver(std::set<std::string> unknown = {}) const {
    return [this, unknown](std::string_view variable) -> std::optional<fs::path> {
      if (unknown.count(std::string(variable)) != 0) return std::nullopt;
      auto it = folders_.find(std::string(variable));
      // A name that is not in the table has no folder, which is how a resolver reports an unknown
      // variable.
      if (it == folders_.end()) return std::nullopt;
      return dir_ / it->second;
    };
  }
  static void touch(const fs::path& p) { kelu::test_support::write_file(p, "x"); }

  kelu::test_support::ScratchDir dir_;
  // Each variable has a folder of its own here, unlike on the bridge fixture where two share one,
  // so a failing row points to a single variable.
  const std::map<std::string, std::string> folders_ = {
      {"HOME", "home"},          {"DOWNLOAD", "downloads"}, {"DOCUMENT", "documents"},
      {"DESKTOP", "desktop"},    {"TEMP", "tmp"},           {"APPDATA", "roaming"},
      {"LOCALAPPDATA", "local"},
  };
};

// The four commands that carry a path scope. Their scopes differ only for the temporary folder,
// which the write command leaves out.
constexpr const char* read_cmd = "plugin:fs|read_text_file";
constexpr const char* write_cmd = "plugin:fs|write_text_file";
constexpr const char* open_cmd = "plugin:opener|open_path";
constexpr const char* reveal_cmd = "plugin:opener|reveal_item_in_dir";

TEST_F(PathScopes, WhichCommandsCarryAPathScope) {
  for (const char* cmd : {read_cmd, write_cmd, open_cmd, reveal_cmd}) {
    EXPECT_TRUE(caps().has_path_scope(cmd)) << cmd;
  }
  // open_url is granted, but its limit is on addresses, not on paths.
  EXPECT_FALSE(caps().has_path_scope("plugin:opener|open_url"));
  // A command without a path scope is refused for every path, even a file inside home, so a
  // missing scope never means "anything goes".
  EXPECT_FALSE(caps().path_allowed("plugin:opener|open_url", dir_ / "home" / "a.txt", resolver()));
  EXPECT_FALSE(caps().path_allowed("plugin:fs|read_file", dir_ / "home" / "a.txt", resolver()));
}

TEST_F(PathScopes, CanonicalPathsInsideTheAllowedFolders) {
  // The four flags stand in the order in which the loop below asks: read, write, open, reveal.
  struct Case {
    std::string path;  // relative to the scratch folder unless absolute
    bool read, write, open, reveal;
  };
  // Each path is judged by where it ends up. "outside/../home/a.txt" arrives in home and passes,
  // while "home/to-outside/new.txt" follows the link and is refused although the file does not
  // exist. In "outside/to-home/../a.txt" the link leads to home and ".." then goes up to the
  // scratch folder, which no variable covers. "home/new/deeper/file.txt" passes although two of
  // its folders are missing.
  const std::vector<Case> cases = {
      {"home/a.txt", true, true, true, true},
      {"home", true, true, true, true},  // the folder itself
      {"home/new/deeper/file.txt", true, true, true, true},
      {"downloads/a.txt", true, true, true, true},
      {"documents/a.txt", true, true, true, true},
      {"desktop/a.txt", true, true, true, true},
      {"roaming/a.txt", true, true, true, true},
      {"local/a.txt", true, true, true, true},
      // The temporary folder may be read and opened, never written.
      {"tmp/a.txt", true, false, true, true},
      {"tmp/new.txt", true, false, true, true},
      {"outside/a.txt", false, false, false, false},
      {"home-evil/a.txt", false, false, false, false},  // shares a prefix with "home"
      {"", false, false, false, false},  // the scratch folder: the parent of them all
      {"home/../outside/a.txt", false, false, false, false},
      {"home/../../a.txt", false, false, false, false},
      {"outside/../home/a.txt", true, true, true, true},
      {"tmp/../home/a.txt", true, true, true, true},
      {"home/./a.txt", true, true, true, true},
      // Symlinks count where they lead.
      {"home/to-outside/a.txt", false, false, false, false},
      {"home/to-outside/new.txt", false, false, false, false},
      {"home/relative-out/a.txt", false, false, false, false},
      {"home/file-link", false, false, false, false},
      {"outside/to-home/a.txt", true, true, true, true},
      {"outside/to-home/../a.txt", false, false, false, false},
      // A dangling link would create its target outside the scope.
      {"home/dangling", false, false, false, false},
      {"/etc/passwd", false, false, false, false},
      {"/", false, false, false, false},
  };
  for (const Case& c : cases) {
    // A path with a leading slash is used as it stands and the others are placed under the scratch
    // folder, so the empty entry becomes the scratch folder itself.
    const fs::path p = !c.path.empty() && c.path[0] == '/' ? fs::path(c.path) : dir_ / c.path;
    // All four commands are asked about the same path, so a row also shows where their scopes
    // differ, as with tmp/a.txt, where only the write is refused.
    EXPECT_EQ(caps().path_allowed(read_cmd, p, resolver()), c.read) << "read " << p;
    EXPECT_EQ(caps().path_allowed(write_cmd, p, resolver()), c.write) << "write " << p;
    EXPECT_EQ(caps().path_allowed(open_cmd, p, resolver()), c.open) << "open " << p;
    EXPECT_EQ(caps().path_allowed(reveal_cmd, p, resolver()), c.reveal) << "reveal " << p;
  }
}

TEST_F(PathScopes, RelativeAndUnresolvedPaths) {
  for (const char* cmd : {read_cmd, write_cmd, open_cmd, reveal_cmd}) {
    // No base folder is assumed for a relative path. "home/a.txt" is refused although a file of
    // that name exists under the scratch folder, and an empty path is refused too.
    EXPECT_FALSE(caps().path_allowed(cmd, "a.txt", resolver())) << cmd;
    EXPECT_FALSE(caps().path_allowed(cmd, "home/a.txt", resolver())) << cmd;
    EXPECT_FALSE(caps().path_allowed(cmd, "", resolver())) << cmd;
  }
  // A folder that cannot be determined grants nothing.
  EXPECT_FALSE(caps().path_allowed(read_cmd, dir_ / "desktop" / "a.txt", resolver({"DESKTOP"})));
  // One unknown variable takes away only its own folder; the home folder stays readable with the
  // same resolver.
  EXPECT_TRUE(caps().path_allowed(read_cmd, dir_ / "home" / "a.txt", resolver({"DESKTOP"})));
}

TEST_F(PathScopes, AFolderVariableThatIsItselfALink) {
  // Covers a user folder that is reached through a link, such as a home directory kept elsewhere.
  fs::create_directory_symlink(dir_ / "home", dir_ / "home-link");
  // Only HOME is known here, and it is given by the name of the link, so no other folder can
  // account for a yes.
  ScopeVariableResolver linked = [this](std::string_view v) -> std::optional<fs::path> {
    if (v == "HOME") return dir_ / "home-link";
    return std::nullopt;
  };
  // The variable says home-link and the path says home, so the folder must be resolved as well as
  // the path. With only the path resolved, the two would never share a beginning and everything in
  // home would be refused.
  EXPECT_TRUE(caps().path_allowed(write_cmd, dir_ / "home" / "a.txt", linked));
  EXPECT_TRUE(caps().path_allowed(write_cmd, dir_ / "home-link" / "a.txt", linked));
  // Resolving the link widens nothing: the scope is the folder it leads to and not the folder
  // around it.
  EXPECT_FALSE(caps().path_allowed(write_cmd, dir_ / "outside" / "a.txt", linked));
}

}  // namespace
}  // namespace kelu::shell
