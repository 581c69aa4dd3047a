// Desktop file drops: the paths read from a dropped URI list, and the run-long read grant of
// exactly the dropped files.

#include "shell/file_drops.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace kelu::shell {
namespace {

TEST(FileDrops, ReadsLocalFilePathsFromAUriList) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"file:///home/u/c.json\r\n", {"/home/u/c.json"}},
      {"file:///tmp/My%20API%E2%9C%93.json\nfile://localhost/a/b.json",
       {"/tmp/My API\u2713.json", "/a/b.json"}},
      {"# comment\r\nhttps://x/y.json\r\nfile://other-host/etc/passwd\r\n", {}},
      {"file:///bad%2\nfile:///nul%00x\nfile:///ok", {"/ok"}},
      {"", {}},
  };
  for (const auto& [list, paths] : cases) EXPECT_EQ(file_paths_from_uri_list(list), paths) << list;
}

TEST(FileDrops, GrantsExactlyTheDroppedFiles) {
  test_support::ScratchDir dir;
  std::ofstream(dir / "c.json") << "{}";
  std::ofstream(dir / "other.json") << "{}";
  std::filesystem::create_symlink(dir / "c.json", dir / "link.json");

  DroppedFiles dropped;
  EXPECT_FALSE(dropped.allowed(dir / "c.json"));
  dropped.allow(dir / "./c.json");
  dropped.allow(dir / "missing.json");  // nothing to grant
  EXPECT_TRUE(dropped.allowed(dir / "c.json"));
  EXPECT_TRUE(dropped.allowed(dir / "link.json"));  // the same file
  EXPECT_FALSE(dropped.allowed(dir / "other.json"));
  EXPECT_FALSE(dropped.allowed(dir.path()));
  EXPECT_FALSE(dropped.allowed(dir / "missing.json"));
}

TEST(FileDrops, GrantsExactlyTheNamedSaveTargets) {
  test_support::ScratchDir dir;
  std::filesystem::create_directory(dir / "out");
  SaveTargets targets;
  targets.allow(dir / "out/../out/docs.html");  // need not exist yet
  targets.allow("relative.json");               // ignored: no folder to resolve
  EXPECT_TRUE(targets.allowed(dir / "out/docs.html"));
  EXPECT_FALSE(targets.allowed(dir / "out/other.html"));
  EXPECT_FALSE(targets.allowed(dir / "docs.html"));
  EXPECT_FALSE(targets.allowed(dir / "out"));
  EXPECT_FALSE(targets.allowed("relative.json"));
}

}  // namespace
}  // namespace kelu::shell
