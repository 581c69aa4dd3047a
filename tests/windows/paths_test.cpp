// The stores on Windows paths: drive letters, either separator, names outside the ANSI code page
// (reached through the wide-character functions) and paths longer than MAX_PATH.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/store_paths.hpp"
#include "platform/files.hpp"
#include "request_log/commands.hpp"
#include "request_log/request_log.hpp"
#include "response_display/commands.hpp"
#include "support/scratch.hpp"
#include "wide.hpp"

namespace kelu {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the request log and the display store over a table of Windows paths and checks on disk that
// each file has its exact wide name. path_cases() gives each path as parts, and build() joins them
// into one string with the wanted separators and drive letter. The tests join the same parts again
// with operator/, so the expected place does not depend on that spelling. The last two tests call
// the platform functions directly, for the results of failing file access and for the name handed
// to the system.
struct PathCase {
  const char* label;
  // Below the scratch folder; the last part is the file's name, as the system must store it.
  std::vector<std::wstring> parts;
  bool forward_slashes = false;  // the whole path written with "/"
  bool lower_case_drive = false;
};

std::vector<PathCase> path_cases() {
  // Six such folders with their separators take 6 * 51 = 306 characters, past MAX_PATH (260)
  // whatever the scratch folder is. The long non-ASCII case adds 5 folders and a name, 257 + 8 =
  // 265 characters. Each single part stays below the 255 characters that a file system name may
  // have.
  const std::wstring fifty(50, L'd');
  return {
      {"backslashes", {L"data", L"request_logs.jsonl"}},
      {"forward slashes", {L"fwd", L"sub", L"request_logs.jsonl"}, true},
      {"lower-case drive", {L"lower", L"request_logs.jsonl"}, false, true},
      {"accents and CJK", {L"Zürich 東京", L"журнал.jsonl"}},
      {"outside the BMP", {L"emoji \U0001F600", L"\U0001F4C1 log.jsonl"}},
      {"longer than MAX_PATH", {fifty, fifty, fifty, fifty, fifty, fifty, L"request_logs.jsonl"}},
      {"long and non-ASCII", {fifty + L"é", fifty + L"ü", fifty, fifty, fifty, L"ñ.jsonl"}},
  };
}

fs::path build(const fs::path& base, const PathCase& c) {
  // Joined as plain text, so that the separators stay under the control of the case.
  std::wstring text = base.native();
  for (const std::wstring& part : c.parts) text += L"\\" + part;
  // This runs after the joining and so changes the separators of the base folder too: "C:\tmp\fwd"
  // becomes "C:/tmp/fwd".
  if (c.forward_slashes) std::replace(text.begin(), text.end(), L'\\', L'/');
  // The base must begin with a drive letter, as only the first character is changed: "C:\" becomes
  // "c:\".
  if (c.lower_case_drive) text[0] = static_cast<wchar_t>(towlower(text[0]));
  return fs::path(text);
}

class WindowsPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    core::request_log_path().reset_for_test();
    core::response_display_store_path().reset_for_test();
  }
  // The same reset again, so that no path set here reaches a later test in the process.
  void TearDown() override { SetUp(); }
  test_support::ScratchDir dir_;
};

TEST_F(WindowsPaths, TheRequestLogIsWrittenReadAndClearedOnEveryKindOfPath) {
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.label);
    const fs::path path = build(dir_.path(), c);
    // The shared path still holds the previous case's file, so it is reset before the new one is
    // set.
    core::request_log_path().reset_for_test();
    core::request_log_path().set(path);
    for (const char* url : {"http://127.0.0.1/a", "http://127.0.0.1/ü"}) {
      request_log::append_request_log(request_log::build_request_log_entry(
          "get", url, 200, "OK", 1.0, 2, false, std::nullopt, std::nullopt));
    }
    const json logs = json::parse(request_log::get_request_logs(10));
    ASSERT_EQ(logs.size(), 2u);
    // The entry appended last comes first.
    EXPECT_EQ(logs[0]["url"], "http://127.0.0.1/ü");

    // The file carries the exact wide name, in the folder the parts name.
    fs::path folder = dir_.path();
    for (std::size_t i = 0; i + 1 < c.parts.size(); ++i) folder /= c.parts[i];
    // The whole listing is compared, so a name altered by a code page or an extra file beside the
    // log fails the check.
    EXPECT_EQ(test_support::names_in(folder), std::vector<std::wstring>{c.parts.back()});
    EXPECT_TRUE(test_support::is_file_on_disk(folder / c.parts.back()));

    // A clear that works returns nullopt and removes the file; reading the log without its file
    // then gives an empty array.
    EXPECT_EQ(request_log::clear_request_logs_cmd(), std::nullopt);
    EXPECT_FALSE(test_support::exists_on_disk(folder / c.parts.back()));
    EXPECT_EQ(request_log::get_request_logs(10), "[]");
  }
}

TEST_F(WindowsPaths, TheDisplayStoreIsSavedAndLoadedOnEveryKindOfPath) {
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.label);
    std::vector<std::wstring> parts = c.parts;
    // Keeps the special characters of the case within a new name: "журнал.jsonl" becomes
    // "response_display журнал.jsonl.json".
    parts.back() = L"response_display " + parts.back() + L".json";
    const PathCase store{c.label, parts, c.forward_slashes, c.lower_case_drive};
    const fs::path path = build(dir_.path(), store);
    core::response_display_store_path().reset_for_test();
    core::response_display_store_path().set(path);
    // The key is not ASCII either, and it must come back unchanged both in the order list and as
    // an object key.
    const core::Args set = core::Args::from_json(
        json{{"key", "tab:é"}, {"entry", {{"errorMessage", "boom ☃"}, {"cancelled", false}}}});
    ASSERT_TRUE(response_display::set_response_display_cmd(set).ok);
    const json loaded = json::parse(response_display::load_response_display_store_cmd());
    EXPECT_EQ(loaded["order"], json::array({"tab:é"}));
    EXPECT_EQ(loaded["entries"]["tab:é"]["errorMessage"], "boom ☃");

    fs::path folder = dir_.path();
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder /= parts[i];
    EXPECT_TRUE(test_support::is_file_on_disk(folder / parts.back()));
  }
}

TEST_F(WindowsPaths, FileAccessReportsFailuresAsValues) {
  // The two folders and the file name add 2 * 121 + 6 = 248 characters to the scratch folder,
  // which passes the MAX_PATH limit once that folder has 12 or more.
  const fs::path long_folder = dir_ / std::wstring(120, L'x') / std::wstring(120, L'y');
  const fs::path file = long_folder / L"ÿ.txt";
  ASSERT_TRUE(platform::create_parent_folders(file));
  EXPECT_TRUE(platform::write_whole_file(file, "one\r\ntwo"));
  EXPECT_TRUE(platform::append_to_file(file, "\nthree"));
  EXPECT_EQ(platform::read_whole_file(file), "one\r\ntwo\nthree");  // bytes, never text mode
  // 8 bytes from the write and 6 from the append. Text mode would have stored each "\n" as "\r\n"
  // and made it 16.
  EXPECT_EQ(platform::file_size(file), 14u);
  // An empty write cuts the file to nothing. Reading it gives an empty string, which differs from
  // the nullopt of a failed read.
  EXPECT_TRUE(platform::write_whole_file(file, ""));
  EXPECT_EQ(platform::read_whole_file(file), "");

  // A folder is not a file: it cannot be read, written or removed as one.
  EXPECT_EQ(platform::read_whole_file(long_folder), std::nullopt);
  EXPECT_FALSE(platform::write_whole_file(long_folder, "x"));
  // remove_file returns a value when it fails. A missing file, below, counts as removed and gives
  // nullopt.
  EXPECT_TRUE(platform::remove_file(long_folder).has_value());
  EXPECT_TRUE(test_support::exists_on_disk(long_folder));
  // Missing things.
  EXPECT_EQ(platform::read_whole_file(long_folder / "none"), std::nullopt);
  EXPECT_EQ(platform::file_size(long_folder / "none"), std::nullopt);
  EXPECT_EQ(platform::remove_file(long_folder / "none"), std::nullopt);
  // A file in the way of a folder.
  EXPECT_FALSE(platform::create_parent_folders(file / "below" / "x.txt"));
  // Here the parent of the path is a regular file, so the append has nowhere to create its file.
  EXPECT_FALSE(platform::append_to_file(file / "x.txt", "x"));
}

// Wine reaches long paths without the extended form, so the form itself is checked here.
TEST(WindowsFileNames, LongAbsolutePathsGetTheExtendedForm) {
  const std::wstring d(60, L'd');
  // This is 4 * 60 + 3 + 6 = 249 characters, and 252 with "C:\" in front. The extended form is
  // thus expected a little before MAX_PATH is reached.
  const std::wstring long_tail = d + L"\\" + d + L"\\" + d + L"\\" + d + L"\\f.txt";
  struct Case {
    std::wstring given;
    std::wstring handed;
  };
  // Behind "\\?\" the system no longer interprets slashes or dots, so they must be resolved first:
  // "/./x/../" shrinks to one backslash. A share loses its two leading backslashes and gets "UNC\"
  // instead, and a path already in the extended form is not prefixed twice.
  const Case cases[] = {
      {L"C:\\data\\f.txt", L"C:\\data\\f.txt"},
      {L"C:/data/f.txt", L"C:/data/f.txt"},  // short: the system reads either separator
      {L"C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      {L"c:/" + d + L"/./x/../" + d + L"/" + d + L"/" + d + L"/f.txt",
       L"\\\\?\\c:\\" + d + L"\\" + d + L"\\" + d + L"\\" + d + L"\\f.txt"},
      {L"\\\\server\\share\\" + long_tail, L"\\\\?\\UNC\\server\\share\\" + long_tail},
      {L"\\\\?\\C:\\" + long_tail, L"\\\\?\\C:\\" + long_tail},
      {L"relative\\" + long_tail, L"relative\\" + long_tail},  // the form needs a full path
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::system_file_name(fs::path(c.given)), c.handed)
        << test_support::utf8_of(c.given);
  }
}

}  // namespace
}  // namespace kelu
