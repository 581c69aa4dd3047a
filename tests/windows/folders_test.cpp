// The known folders of Windows and the two store paths built on them.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/setup.hpp"
#include "core/store_paths.hpp"
#include "platform/folders.hpp"
#include "request_log/commands.hpp"
#include "request_log/request_log.hpp"
#include "response_display/commands.hpp"
#include "support/scratch.hpp"
#include "wide.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Folder;

// Compares platform::known_folder with the profile's environment variables, then follows
// app::setup_store_paths as it places the request log and the response display store. The paths
// come from a resolver, with a temporary folder as the fallback when it returns nothing. Both
// paths are shared by the whole process, so the fixture resets them around each test. It also
// deletes com.kelu.desktop under the real APPDATA folder, with whatever the account had stored
// there.
fs::path normal(const fs::path& p) {
  // This works on the text alone and keeps a trailing separator, which leaves the path with an
  // empty file name.
  fs::path n = p.lexically_normal();
  if (!n.has_filename()) n = n.parent_path();  // "C:\x\" and "C:\x" are one folder
  return n;
}

TEST(WindowsFolders, KnownFoldersAreTheUsersFolders) {
  // The profile variables that the system sets from the same known folders.
  struct Case {
    Folder folder;
    const wchar_t* variable;
  };
  for (const Case& c :
       {Case{Folder::home, L"USERPROFILE"}, Case{Folder::roaming_app_data, L"APPDATA"},
        Case{Folder::local_app_data, L"LOCALAPPDATA"}, Case{Folder::temp, L"TEMP"}}) {
    const std::optional<fs::path> folder = platform::known_folder(c.folder);
    const std::optional<fs::path> expected = test_support::env_folder(c.variable);
    // Both optionals are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(folder) << test_support::utf8_of(c.variable);
    ASSERT_TRUE(expected) << test_support::utf8_of(c.variable);
    EXPECT_EQ(normal(*folder), normal(*expected)) << test_support::utf8_of(c.variable);
    EXPECT_TRUE(fs::is_directory(*folder)) << folder->string();
  }
  // Downloads, documents and desktop are not compared with a variable above, so this loop checks
  // only the shape of each path.
  for (Folder f : {Folder::home, Folder::downloads, Folder::documents, Folder::desktop,
                   Folder::temp, Folder::roaming_app_data, Folder::local_app_data}) {
    const std::optional<fs::path> folder = platform::known_folder(f);
    ASSERT_TRUE(folder) << static_cast<int>(f);
    // A drive letter and a root: "X:\...".
    const std::wstring text = folder->native();
    // The three characters indexed below must exist; "C:\" is the shortest text that passes.
    ASSERT_GE(text.size(), 3u) << folder->string();
    EXPECT_TRUE(iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\') << folder->string();
  }
  EXPECT_NE(normal(*platform::known_folder(Folder::roaming_app_data)),
            normal(*platform::known_folder(Folder::local_app_data)));
}

class WindowsStorePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    appdata_ = *test_support::env_folder(L"APPDATA") / "com.kelu.desktop";
    // This overload throws, so a folder that cannot be removed fails the test before it starts on
    // old data. TearDown takes the error code instead and goes on.
    fs::remove_all(appdata_);
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
  }
  void TearDown() override {
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
    std::error_code ignored;
    fs::remove_all(appdata_, ignored);
  }
  fs::path appdata_;
};

TEST_F(WindowsStorePaths, BothFilesLieInTheRoamingFolderUnderTheIdentifier) {
  // Passed to the setup as the fallback folder; it must stay empty, because the resolver finds the
  // data folder.
  test_support::ScratchDir temp;
  // The first call binds the identifier and the second one yields the folder. Another identifier
  // gives a sibling folder, so the name is not fixed in the resolver.
  EXPECT_EQ(app::platform_app_data_resolver("com.kelu.desktop")(), appdata_);
  EXPECT_EQ(app::platform_app_data_resolver("org.example.other")(),
            appdata_.parent_path() / "org.example.other");

  app::setup_store_paths(app::platform_app_data_resolver("com.kelu.desktop"), temp.path());
  EXPECT_EQ(core::request_log_path().get(), appdata_ / "request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), appdata_ / "response_display.json");
  // The setup step only computes the paths.
  EXPECT_FALSE(test_support::exists_on_disk(appdata_));
  // Both checks have to come before the first write, which creates the data folder.
  EXPECT_TRUE(fs::is_empty(temp.path()));

  // The writers make the folder on their first write.
  request_log::append_request_log(request_log::build_request_log_entry(
      "get", "http://127.0.0.1/", 200, "OK", 1.0, 2, false, std::nullopt, std::nullopt));
  core::Args set = core::Args::from_json(
      json{{"key", "tab:1"}, {"entry", {{"errorMessage", "boom"}, {"cancelled", false}}}});
  ASSERT_TRUE(response_display::set_response_display_cmd(set).ok);
  EXPECT_TRUE(test_support::is_file_on_disk(appdata_ / "request_logs.jsonl"));
  EXPECT_TRUE(test_support::is_file_on_disk(appdata_ / "response_display.json"));
  // Exactly one entry, since SetUp removed any older log.
  EXPECT_EQ(json::parse(request_log::get_request_logs(10)).size(), 1u);
  EXPECT_EQ(json::parse(response_display::get_response_display_cmd("tab:1"))["errorMessage"],
            "boom");
}

TEST_F(WindowsStorePaths, WithoutTheDataFolderBothGoToTheTemporaryFolder) {
  const fs::path temp = *platform::known_folder(Folder::temp);
  // An empty optional from the resolver means that there is no data folder.
  app::setup_store_paths([] { return std::optional<fs::path>(); }, temp);
  // In the shared temporary folder the file names carry a "kelu-" prefix, which they lack in the
  // application's own folder. The test only compares paths and writes no file there.
  EXPECT_EQ(core::request_log_path().get(), temp / "kelu-request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), temp / "kelu-response_display.json");
}

}  // namespace
}  // namespace kelu
