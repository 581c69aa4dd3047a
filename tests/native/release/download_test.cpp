// download_release against a scripted loopback origin: progress messages, the Downloads folder,
// the temporary name, status and transport failures.

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "core/channel.hpp"
#include "http/peers.hpp"
#include "http/test_server.hpp"
#include "release/commands.hpp"
#include "release/download.hpp"

namespace kelu::test {
namespace {

using nlohmann::json;

// Downloads from scripted loopback servers and checks the reply, the progress messages and what is
// left in the Downloads folder. SetUp points that folder at a temporary directory and installs a
// sink that collects messages; download() then turns the callback interface into a blocking call.
// The path in the URL selects what `origin` answers, and `other` is the target of a redirect.
// Messages add up over a test, so one that downloads more than once clears them before checking
// the next set.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    downloads_ = make_temp_dir("downloads");
    ::setenv("XDG_DOWNLOAD_DIR", downloads_.string().c_str(), 1);
    // A proxy in the environment that leads nowhere: downloads must go out directly.
    ::setenv("http_proxy", "http://127.0.0.1:9", 1);
    ::setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
    ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
    // Messages can arrive on another thread while the test reads them, so both sides take mutex_.
    core::set_channel_sink([this](std::uint64_t channel, json message) {
      std::lock_guard lock(mutex_);
      messages_.emplace_back(channel, std::move(message));
    });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is removed before the members are destroyed.
    core::set_channel_sink(nullptr);
    // The limits outlast the fixture; a test that tightened them would otherwise affect the next
    // one.
    release::set_download_limits_for_test(release::DownloadLimits{});
    std::filesystem::remove_all(downloads_);
  }

  core::Reply download(const std::string& url, const std::string& dest, std::uint64_t channel = 7) {
    // Shared with the callback, because a reply may come after the wait below has given up and
    // this function has returned.
    auto promise = std::make_shared<std::promise<core::Reply>>();
    auto future = promise->get_future();
    release::download_release(
        core::Args::from_json(
            {{"url", url}, {"destPath", dest}, {"onProgress", {{"__channel", channel}}}}),
        [promise](core::Reply r) { promise->set_value(std::move(r)); });
    // A download that never answers becomes a failed reply after 60 seconds instead of hanging the
    // run.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
      return core::Reply::failure("timeout");
    return future.get();
  }
  std::vector<json> messages() {
    std::lock_guard lock(mutex_);
    std::vector<json> out;
    for (auto& [c, m] : messages_) {
      // 7 is the default channel of download(), so a test that passes another number cannot read
      // its messages through here.
      EXPECT_EQ(c, 7u);
      out.push_back(m);
    }
    return out;
  }
  // Only the stage messages (0, 95 and 100) and the final one of each stage.
  std::vector<json> stages() {
    std::vector<json> out;
    for (auto& m : messages()) {
      int p = m["percent"];
      // Percent 0 can also go with bytes already loaded, early in a large file; only the opening
      // message has both at zero.
      if (p == 0 && m["loaded"] == 0) out.push_back(m);
      if (p >= 95) out.push_back(m);
    }
    return out;
  }
  std::vector<std::string> folder_entries() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(downloads_))
      out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared. The list
    // holds every entry, which is how a leftover temporary file would show.
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path downloads_;
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, json>> messages_;
  // Declared before `origin`, whose handler reads it, so it is still there when that server is
  // destroyed.
  std::string big = std::string(3 * 1024 * 1024, 'i');
  // The handler also uses `other`, which is constructed later. This works because the first
  // request comes from a test body, when both servers exist.
  TestServer origin{[this](const SeenRequest& req, Conn& c) {
    const std::string& t = req.target;
    if (t == "/setup.exe") {
      c.write(
          http_response(200, "OK", {{"Content-Type", "application/octet-stream"}}, "MZ-installer"));
    } else if (t == "/big.exe") {
      c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n");
      // Twelve pieces of 256 KiB with a pause after each, so that the body arrives over time and
      // progress between start and end can be seen.
      for (std::size_t i = 0; i < big.size(); i += 256 * 1024) {
        c.write(std::string_view(big).substr(i, 256 * 1024));
        c.pause(std::chrono::milliseconds(30));
      }
    } else if (t == "/chunked.exe") {
      // No Content-Length here, so the total is not known until the last chunk.
      c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    } else if (t == "/empty.exe") {
      c.write(http_response(200, "OK", {}, ""));
    } else if (t == "/odd") {
      c.write(http_response(599, "Strange", {}, "no"));
    } else if (t == "/moved") {
      c.write(
          http_response(302, "Found", {{"Location", other.url("/setup.exe", "localhost")}}, ""));
    } else if (t == "/downgrade") {
      c.write(http_response(302, "Found", {{"Location", "http://downloads.example.com/setup.exe"}},
                            ""));
    } else if (t == "/stall.exe") {
      // Announces 100 bytes, sends the seven of "partial" and then stays silent with the
      // connection open.
      c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
      c.pause(std::chrono::milliseconds(4000));
    } else {
      c.write(http_response(404, "Not Found", {}, "missing"));
    }
  }};
  TestServer other{[](const SeenRequest&, Conn& c) { c.write(ok_text("from the other host")); }};
};

TEST_F(Download, NeverReplacesAFileTheUserHas) {
  // A name already taken is an error, neither overwritten nor avoided with a changed name.
  write_file(downloads_ / "setup.exe", "mine");
  auto r = download(origin.url("/setup.exe"), "/x/setup.exe");
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Save error: setup.exe already exists in the Downloads folder");
  EXPECT_EQ(read_file(downloads_ / "setup.exe"), "mine");
  EXPECT_EQ(origin.count(), 0u);  // refused before anything was fetched
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"setup.exe"});
}

TEST_F(Download, SavesIntoDownloadsWithProgress) {
  // Only the last part of destPath is used; its folders are ignored and the file goes to
  // Downloads.
  auto r = download(origin.url("/setup.exe"), "/elsewhere/entirely/Kelu Setup 1.2.exe");
  ASSERT_TRUE(r.ok) << r.error;
  // On success the reply is the number of bytes saved; "MZ-installer" has 12.
  EXPECT_EQ(r.value, 12);
  EXPECT_EQ(read_file(downloads_ / "Kelu Setup 1.2.exe"), "MZ-installer");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"Kelu Setup 1.2.exe"});
  auto all = messages();
  // Guards the size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(all.size(), 3u);
  // Sent before the size is known, hence the total of 0.
  EXPECT_EQ(all.front(), (json{{"loaded", 0}, {"total", 0}, {"percent", 0}}));
  EXPECT_EQ(all[all.size() - 2], (json{{"loaded", 12}, {"total", 12}, {"percent", 95}}));
  EXPECT_EQ(all.back(), (json{{"loaded", 12}, {"total", 12}, {"percent", 100}}));
  EXPECT_EQ(release::download_progress_to_json({1, 2, 95}),
            "{\"loaded\":1,\"total\":2,\"percent\":95}");
}

TEST_F(Download, ProgressArrivesAsBytesArrive) {
  auto r = download(origin.url("/big.exe"), "big.exe");
  ASSERT_TRUE(r.ok) << r.error;
  auto all = messages();
  std::uint64_t last = 0;
  int partial = 0;
  for (const auto& m : all) {
    std::uint64_t loaded = m["loaded"];
    EXPECT_GE(loaded, last);
    last = loaded;
    int p = m["percent"];
    if (p > 0 && p < 95) ++partial;
    // While bytes arrive the percentage stops at 94. 95 and 100 are kept for the stages that
    // follow, so a full body does not yet read as finished.
    EXPECT_TRUE(p <= 94 || p == 95 || p == 100) << m;
  }
  EXPECT_GT(partial, 0);
  EXPECT_EQ(read_file(downloads_ / "big.exe").size(), big.size());
}

TEST_F(Download, ChunkedAndEmptyBodies) {
  auto chunked = download(origin.url("/chunked.exe"), "c.exe");
  ASSERT_TRUE(chunked.ok) << chunked.error;
  auto s = stages();
  // Without an announced length the total is filled in from what was received: 5 of 5.
  EXPECT_EQ(s[s.size() - 2], (json{{"loaded", 5}, {"total", 5}, {"percent", 95}}));

  {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }
  auto empty = download(origin.url("/empty.exe"), "e.exe");
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_EQ(empty.value, 0);
  // With nothing to load, the percentage cannot come from loaded and total; the stage messages
  // still arrive, and in order.
  EXPECT_EQ(messages(), (std::vector<json>{{{"loaded", 0}, {"total", 0}, {"percent", 0}},
                                           {{"loaded", 0}, {"total", 0}, {"percent", 95}},
                                           {{"loaded", 0}, {"total", 0}, {"percent", 100}}}));
  EXPECT_TRUE(std::filesystem::exists(downloads_ / "e.exe"));
  EXPECT_EQ(read_file(downloads_ / "e.exe"), "");
}

TEST_F(Download, StatusFailures) {
  // The phrase comes from the code, not from the server: /odd answers "Strange", yet the message
  // says the code is unknown.
  struct Case {
    const char* path;
    const char* error;
  } cases[] = {{"/nothing", "Download failed (404 Not Found)"},
               {"/odd", "Download failed (599 <unknown status code>)"}};
  for (const auto& c : cases) {
    {
      std::lock_guard lock(mutex_);
      messages_.clear();
    }
    auto r = download(origin.url(c.path), "x.exe");
    EXPECT_EQ(r.error, c.error);
    // The opening message goes out before the status is known, and nothing follows it after a
    // failure.
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_TRUE(folder_entries().empty());
  }
}

TEST_F(Download, RedirectToAnotherHost) {
  auto r = download(origin.url("/moved"), "moved.exe");
  ASSERT_TRUE(r.ok) << r.error;
  // The two servers send different bodies, so the content shows which of them was reached.
  EXPECT_EQ(read_file(downloads_ / "moved.exe"), "from the other host");
}

TEST_F(Download, OnlyHttpsExceptOnLoopback) {
  auto r = download("http://downloads.example.com/setup.exe", "x.exe");
  // rfind with position 0 tests for a prefix, since the rest of the message varies with the cause.
  EXPECT_EQ(r.error.rfind("Download failed: ", 0), 0u) << r.error;
  auto bad = download("not a url", "x.exe");
  EXPECT_EQ(bad.error.rfind("Download failed: ", 0), 0u) << bad.error;
  // The first address is allowed because it is loopback; the rule is applied again to the redirect
  // target, which is plain http on another host.
  auto downgrade = download(origin.url("/downgrade"), "x.exe");
  EXPECT_EQ(downgrade.error.rfind("Download failed: redirect to an unsupported address", 0), 0u)
      << downgrade.error;
  auto refused = download("http://127.0.0.1:" + std::to_string(free_port()) + "/x", "x.exe");
  EXPECT_EQ(refused.error.rfind("Download failed: ", 0), 0u) << refused.error;
  EXPECT_TRUE(folder_entries().empty());
}

TEST_F(Download, StalledTransferLeavesNothingBehind) {
  // Replaces the default limits so that the silent transfer is given up early.
  release::set_download_limits_for_test(release::DownloadLimits{2000, 1});
  auto r = download(origin.url("/stall.exe"), "stall.exe");
  // The headers had already arrived, so this is a read error and not a failed download. The seven
  // bytes received are removed along with their temporary file.
  EXPECT_EQ(r.error.rfind("Download read error: ", 0), 0u) << r.error;
  EXPECT_TRUE(folder_entries().empty());
}

TEST_F(Download, SaveErrors) {
  // With the folder gone there is nowhere to write, which is reported as a save error even though
  // the server would answer.
  std::filesystem::remove_all(downloads_);
  auto r = download(origin.url("/setup.exe"), "setup.exe");
  EXPECT_EQ(r.error.rfind("Save error: ", 0), 0u) << r.error;
  std::filesystem::create_directories(downloads_);
  // A path that ends in a slash has an empty last part, so no file name is left to save under.
  auto none = download(origin.url("/setup.exe"), "/some/folder/");
  EXPECT_EQ(none.error.rfind("Save error: ", 0), 0u) << none.error;
}

TEST_F(Download, FileNamesAreCleaned) {
  // Both kinds of slash separate folders, whatever the platform. Characters such as : * ? and line
  // breaks each become an underscore, so a:b*c?.exe turns into a_b_c_.exe, and dots and blanks at
  // the end are dropped. An empty result means that no usable name was left.
  struct Case {
    const char* dest;
    const char* name;
  } cases[] = {{"C:\\Users\\me\\Downloads\\Kelu-1.0.exe", "Kelu-1.0.exe"},
               {"/home/me/Downloads/app.deb", "app.deb"},
               {"../../etc/passwd", "passwd"},
               {"a:b*c?.exe", "a_b_c_.exe"},
               {"name.exe. . ", "name.exe"},
               {"..", ""},
               {"dir/", ""},
               {"line\nbreak.exe", "line_break.exe"}};
  for (const auto& c : cases) EXPECT_EQ(release::clean_file_name(c.dest), c.name) << c.dest;
}

TEST_F(Download, ArgumentErrorsSendNothing) {
  // Calls the command directly, because download() fills in onProgress every time.
  auto promise = std::make_shared<std::promise<core::Reply>>();
  auto future = promise->get_future();
  release::download_release(
      core::Args::from_json({{"url", origin.url("/setup.exe")}, {"destPath", "x.exe"}}),
      [promise](core::Reply r) { promise->set_value(std::move(r)); });
  auto r = future.get();
  EXPECT_EQ(r.error,
            "invalid args `onProgress` for command `download_release`: command download_release "
            "missing required key "
            "onProgress");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(origin.count(), 0u);
}

TEST_F(Download, AGoneChannelDoesNotStopTheDownload) {
  // Replaces the collecting sink with one that throws, as if the receiver had gone; the error must
  // not reach the transfer.
  core::set_channel_sink([](std::uint64_t, json) { throw std::runtime_error("page gone"); });
  auto r = download(origin.url("/setup.exe"), "setup.exe");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(read_file(downloads_ / "setup.exe"), "MZ-installer");
}

}  // namespace
}  // namespace kelu::test
