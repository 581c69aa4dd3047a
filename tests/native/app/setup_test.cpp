// Where the two store files live: the app data folder, the temporary-folder fallback, and the
// cells that keep their first value.

#include "app/setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store_paths.hpp"
#include "support/scratch.hpp"

namespace kelu::app {
namespace {

namespace fs = std::filesystem;

// Drives setup_store_paths with made-up folder resolvers and reads back the two path cells it
// fills. The cells belong to the process, not to the fixture, and keep their first value, so they
// are emptied before and after each test and between rounds within one. The resolver built here
// numbers its calls through a counter in the fixture, which lets a case make one lookup fail and
// the other succeed. The last tests put the real Linux resolver in its place, steered by
// XDG_DATA_HOME and HOME.
class StorePaths : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
  }

  // Answers the folder, except on the calls whose (0-based) number is in `failing`.
  AppDataResolver resolver(fs::path folder, std::vector<int> failing = {}) {
    // The lambda holds the fixture's address, so it must not be called after the test has ended.
    // The count lives in the fixture rather than in the lambda, so copies of a resolver go on with
    // the same numbering.
    return [this, folder = std::move(folder),
            failing = std::move(failing)]() -> std::optional<fs::path> {
      const int call = calls_++;
      for (int f : failing) {
        if (f == call) return std::nullopt;
      }
      return folder;
    };
  }

  test_support::ScratchDir dir_;
  int calls_ = 0;
};

TEST_F(StorePaths, EachPathAsksOnItsOwnAndFallsBackOnItsOwn) {
  struct Case {
    std::vector<int> failing;
    bool log_in_app_data;
    bool store_in_app_data;
  };
  const std::vector<Case> cases = {
      {{}, true, true},
      {{0}, false, true},  // the first lookup fails once, the second succeeds
      {{1}, true, false},
      {{0, 1}, false, false},
  };
  const fs::path app_data = dir_ / "roaming" / "com.kelu.desktop";
  const fs::path temp = dir_ / "tmp";
  for (const Case& c : cases) {
    // Without this, each later case would read back the paths of the first one, because a filled
    // cell ignores a new value.
    reset();
    // The numbers in failing count from 0 for each case. If the count ran on, the second case
    // would see calls 2 and 3, and its {0} would match neither.
    calls_ = 0;
    setup_store_paths(resolver(app_data, c.failing), temp);
    // One lookup for each cell, the log's first: with {0} the log falls back while the store still
    // gets the app data folder, so a failed answer is not reused for the second path.
    EXPECT_EQ(calls_, 2);
    // The file name gains the kelu- prefix only in the fallback folder; below the app data folder
    // it stands bare.
    EXPECT_EQ(core::request_log_path().get(), c.log_in_app_data ? app_data / "request_logs.jsonl"
                                                                : temp / "kelu-request_logs.jsonl");
    EXPECT_EQ(core::response_display_store_path().get(), c.store_in_app_data
                                                             ? app_data / "response_display.json"
                                                             : temp / "kelu-response_display.json");
  }
  // Only paths were computed: neither folder nor any file exists.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(StorePaths, TheFirstValueStays) {
  const fs::path first = dir_ / "first";
  setup_store_paths(resolver(first), dir_ / "tmp");
  // A repeated setup is harmless: it offers other folders, and both cells still hold the paths
  // below first.
  setup_store_paths(resolver(dir_ / "second"), dir_ / "tmp2");
  setup_store_paths(resolver(dir_ / "third", {0, 1}), dir_ / "tmp3");
  EXPECT_EQ(core::request_log_path().get(), first / "request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), first / "response_display.json");

  // A cell filled before setup keeps its value; the other one is still filled by setup.
  reset();
  EXPECT_EQ(core::request_log_path().get(), std::nullopt);
  // set tells whether the value was stored: true on an empty cell, false on a filled one, which
  // stays as it was.
  EXPECT_TRUE(core::request_log_path().set(dir_ / "early.jsonl"));
  EXPECT_FALSE(core::request_log_path().set(dir_ / "late.jsonl"));
  setup_store_paths(resolver(first), dir_ / "tmp");
  EXPECT_EQ(core::request_log_path().get(), dir_ / "early.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), first / "response_display.json");
}

// The Linux folders; tests/windows has the known folders of Windows.
#ifndef _WIN32
TEST_F(StorePaths, ThePlatformFolderIsTheDataHomeJoinedWithTheIdentifier) {
  // An input of nullopt stands for an unset variable; an expected nullopt means that the resolver
  // finds no folder. A relative path counts as absent: relative/data gives way to .local/share
  // below HOME, and a relative HOME leaves nothing to fall back on.
  struct Case {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> home;
    std::optional<fs::path> expected;
  };
  const std::string data = (dir_ / "data").string();
  const std::string home = (dir_ / "home").string();
  const std::vector<Case> cases = {
      {data, home, dir_ / "data" / "com.kelu.desktop"},
      {std::nullopt, home, dir_ / "home" / ".local" / "share" / "com.kelu.desktop"},
      {"", home, dir_ / "home" / ".local" / "share" / "com.kelu.desktop"},
      {"relative/data", home, dir_ / "home" / ".local" / "share" / "com.kelu.desktop"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "not/absolute", std::nullopt},
  };
  for (const Case& c : cases) {
    test_support::EnvVar xdg("XDG_DATA_HOME", c.xdg_data_home);
    test_support::EnvVar h("HOME", c.home);
    // The resolver is called at once, while both variables of this case are in place.
    EXPECT_EQ(platform_app_data_resolver("com.kelu.desktop")(), c.expected)
        << c.xdg_data_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  // Another identifier is another folder.
  test_support::EnvVar xdg("XDG_DATA_HOME", data);
  EXPECT_EQ(platform_app_data_resolver("org.example.other")(), dir_ / "data" / "org.example.other");
}

TEST_F(StorePaths, WithoutAnyDataFolderBothGoToTheTemporaryFolder) {
  test_support::EnvVar xdg("XDG_DATA_HOME", std::nullopt);
  test_support::EnvVar home("HOME", std::nullopt);
  // With neither variable set, both lookups come back empty, so both paths land in the folder
  // passed as the temporary one.
  setup_store_paths(platform_app_data_resolver("com.kelu.desktop"), dir_.path());
  EXPECT_EQ(core::request_log_path().get(), dir_ / "kelu-request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), dir_ / "kelu-response_display.json");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}
#endif

}  // namespace
}  // namespace kelu::app
