// The setup step as the shell runs it: the store paths under the configured identifier, the
// temporary-folder names without a data folder, and a missing main window is no failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "context_fixture.hpp"
#include "core/store_paths.hpp"
#include "shell/app_main.hpp"
#include "shell/host.hpp"
#include "support/scratch.hpp"

namespace kelu::shell {
namespace {

namespace fs = std::filesystem;
using kelu::test_support::EnvVar;

class SetupStep : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
  }
  kelu::test_support::ScratchDir dir_;
};

TEST_F(SetupStep, StoresLieInTheDataFolderNamedAfterTheIdentifier) {
  EnvVar data("XDG_DATA_HOME", (dir_ / "data").string());
  EnvVar temp("TMPDIR", (dir_ / "tmp").string());
  Host host(test_support::shared_context());
  ASSERT_EQ(host.window(), nullptr);  // no window yet: only the paths are fixed
  setup_app(host);
  const fs::path folder = dir_ / "data" / "com.kelu.desktop";
  EXPECT_EQ(core::request_log_path().get(), folder / "request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), folder / "response_display.json");
  EXPECT_TRUE(fs::is_empty(dir_.path()));

  // A second run, even with another environment, keeps the first values.
  EnvVar other("XDG_DATA_HOME", (dir_ / "elsewhere").string());
  setup_app(host);
  EXPECT_EQ(core::request_log_path().get(), folder / "request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), folder / "response_display.json");
}

TEST_F(SetupStep, WithoutADataFolderTheTemporaryFolderWithPrefixedNames) {
  EnvVar data("XDG_DATA_HOME", std::nullopt);
  EnvVar home("HOME", std::nullopt);
  EnvVar temp("TMPDIR", dir_.path().string());
  Host host(test_support::shared_context());
  setup_app(host);
  EXPECT_EQ(core::request_log_path().get(), dir_ / "kelu-request_logs.jsonl");
  EXPECT_EQ(core::response_display_store_path().get(), dir_ / "kelu-response_display.json");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
}  // namespace kelu::shell
