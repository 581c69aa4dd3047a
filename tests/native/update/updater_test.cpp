// The signed self-update against keys and signatures made by the minisign tool: valid packages
// (prehashed and legacy) replace the executable; every refusal writes nothing and says why.

#include "update/updater.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <future>
#include <mutex>

#include "http/peers.hpp"
#include "http/test_server.hpp"
#include "update/minisign.hpp"
#include "update/version.hpp"

namespace kelu::test {
namespace {

using nlohmann::json;

// Returns an empty string on success and a description otherwise, so callers can append the
// results. Input comes from /dev/null so that a tool that asks a question meets end of file
// instead of hanging the test, and error output is merged into the text that is reported.
std::string run(const std::string& cmd) {
  std::string out;
  std::FILE* p = ::popen((cmd + " </dev/null 2>&1").c_str(), "r");
  if (p == nullptr) return "popen failed";
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  int rc = ::pclose(p);
  return rc == 0 ? std::string() : "command failed: " + cmd + "\n" + out;
}

std::string b64(std::string_view raw) {
  // The length from libsodium includes the terminating zero byte. Three raw bytes need 5 here: 4
  // characters and the terminator, which the resize below cuts off.
  std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                    raw.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::string unb64(std::string_view text) {
  // Base64 turns 4 characters into at most 3 bytes, so a buffer as long as the text is large
  // enough. len then receives the real size and the string is cut to it.
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                    text.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(len);
  return out;
}

// A final newline does not produce an empty last line: "a\nb\n" gives "a" and "b". Empty lines in
// the middle are kept.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    // Without a further newline nl is npos, and the resulting huge count makes substr take
    // everything up to the end.
    out.push_back(text.substr(pos, nl - pos));
    // Must leave before the next statement, since npos + 1 wraps to 0 and the loop would start
    // over for good.
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return out;
}

// Ends every line with a newline, so it restores exactly what split_lines took apart when the text
// ended in one.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Keys, the package and its signatures, made once for the whole suite.
struct Material {
  std::filesystem::path dir;
  // Collects the messages of all failed steps. Empty means the material is usable, which the tests
  // assert before relying on it.
  std::string setup_error;
  // 204800 filler bytes and a 12-byte tail make 204812 bytes, enough for the test server to send
  // the package in four pieces of up to 64 KiB.
  std::string package = std::string(200 * 1024, 'p') + "#new-program";
  std::string pubkey_a;  // the build setting: base64 of the key file
  // Full text of the signature files as minisign wrote them. publish adds the base64 layer that
  // the manifest carries.
  std::string sig_prehashed, sig_legacy, sig_other_key, sig_old_version, sig_no_version;
};

// The static is filled on the first call, so the key generation and signing run once per process
// and later callers share the result.
const Material& material() {
  static Material m = [] {
    Material t;
    if (sodium_init() < 0) t.setup_error = "sodium";
    t.dir = make_temp_dir("update-keys");
    std::string d = t.dir.string();
    write_file(t.dir / "pkg", t.package);
    // Signs pkg and returns the text of the signature file. The comment becomes the trusted
    // comment, which is itself covered by a signature. It is quoted for the shell because some of
    // the comments contain spaces.
    auto sign = [&](const std::string& key, const std::string& out, const std::string& comment,
                    bool legacy) {
      std::string e = run("cd " + d + " && minisign -S " + (legacy ? "-l " : "") + "-s " + key +
                          " -m pkg -x " + out + " -t '" + comment + "'");
      if (!e.empty()) t.setup_error += e;
      return read_file(t.dir / out);
    };
    // Both key pairs must exist before the signing below. -W creates them without a password, so
    // minisign has nothing to ask for. Key b is valid but is not the one the updater is configured
    // with.
    for (const char* k : {"a", "b"}) {
      std::string e =
          run("cd " + d + " && minisign -G -W -p " + std::string(k) + ".pub -s " + k + ".key");
      if (!e.empty()) t.setup_error += e;
    }
    t.pubkey_a = b64(read_file(t.dir / "a.pub"));
    t.sig_prehashed = sign("a.key", "pre.minisig", "timestamp:1 file:kelu version:2.0.0", false);
    t.sig_legacy = sign("a.key", "legacy.minisig", "version:2.0.0", true);
    t.sig_other_key = sign("b.key", "other.minisig", "version:2.0.0", false);
    // Correctly signed with the right key. Just the version in the trusted comment differs from
    // the 2.0.0 that the manifest will offer.
    t.sig_old_version = sign("a.key", "old.minisig", "version:1.0.5", false);
    t.sig_no_version = sign("a.key", "nover.minisig", "timestamp:1 file:kelu", false);
    return t;
  }();
  // Registered after m was fully built, so at exit it runs before m is destroyed and can still
  // read the folder's path. The static makes the registration happen once, however often
  // material() is called.
  static const bool cleanup = std::atexit([] {
                                std::error_code ignored;
                                std::filesystem::remove_all(material().dir, ignored);
                              }) == 0;
  (void)cleanup;
  return m;
}

// Rewrites bytes of the signature line (algorithm at 0-1, key id at 2-9).
std::string patch_sig_line(const std::string& sig, std::size_t at, std::string_view bytes) {
  auto lines = split_lines(sig);
  std::string raw = unb64(lines[1]);
  // Replaces as many bytes as it inserts, so the length and the position of the other fields stay
  // as they were.
  raw.replace(at, bytes.size(), bytes);
  lines[1] = b64(raw);
  return join_lines(lines);
}

// Takes the 8 raw bytes after the two algorithm bytes, in the form that patch_sig_line can write
// into another signature.
std::string key_id_of(const std::string& sig) { return unb64(split_lines(sig)[1]).substr(2, 8); }

// Each test gets its own install folder and its own local server. The manifest, the package and
// the status are shared with the server's handler and guarded by mutex_, so a test can change what
// is served between two checks.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing minisign is reported
    // once per test, with its message, and not as a series of odd signature errors.
    ASSERT_EQ(material().setup_error, "");
    dir_ = make_temp_dir("update-install");
    target_ = dir_ / "kelu";
    write_file(target_, "#old-program");
    ::chmod(target_.c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Built anew for each call. The installed version is 1.0.7, the baseline for what the tests
  // treat as newer, equal or older.
  update::UpdateSettings settings() {
    update::UpdateSettings s;
    s.endpoint = server_.url("/latest.json");
    s.public_key = material().pubkey_a;
    s.current_version = "1.0.7";
    s.platform = "linux-x86_64";
    s.target = target_;
    return s;
  }

  // The manifest also lists a Windows package with an unreachable address and a meaningless
  // signature, so picking the wrong platform's entry could not pass unnoticed.
  void publish(const std::string& version, const std::string& signature,
               std::string package_path = "/pkg") {
    json m = {
        {"version", version},
        {"notes", "Faster sends."},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms",
         {{"linux-x86_64", {{"url", server_.url(package_path)}, {"signature", b64(signature)}}},
          {"windows-x86_64", {{"url", "https://example.invalid/setup.exe"}, {"signature", "x"}}}}}};
    // Taken just for the swap of the finished text. The server's handler reads manifest_ under the
    // same lock.
    std::lock_guard lock(mutex_);
    manifest_ = m.dump();
  }

  // Turns the callback into a plain return value: the callback fulfils the promise and this thread
  // waits for it. After 30 seconds without an answer it returns an error, so a lost callback fails
  // the test instead of hanging it.
  update::CheckOutcome check() {
    std::promise<update::CheckOutcome> p;
    auto f = p.get_future();
    update::check_for_update(settings(),
                             [&p](update::CheckOutcome o) { p.set_value(std::move(o)); });
    if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      return {std::nullopt, "test: no answer"};
    return f.get();
  }

  // Checks, then installs what the check found; the install's error text ("" on success).
  std::string check_and_install() {
    // Makes a check of its own, so a caller that has already called check() asks the server twice.
    auto c = check();
    if (!c.error.empty()) return c.error;
    if (!c.update) return "no update";
    std::promise<std::string> p;
    auto f = p.get_future();
    update::download_and_install(
        settings(), *c.update,
        [this](json e) {
          std::lock_guard lock(mutex_);
          events_.push_back(std::move(e));
        },
        [&p](std::string error) { p.set_value(std::move(error)); });
    if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "test: no answer";
    return f.get();
  }

  // The install folder starts with just the program, so any other name in this list is something
  // the updater left behind.
  std::vector<std::string> folder() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename().string());
    return out;
  }

  std::filesystem::path dir_, target_;
  std::mutex mutex_;
  std::string manifest_ = "{}";
  // Starts as the package that was really signed. The refusal test swaps in a damaged copy.
  std::string served_package_ = material().package;
  int manifest_status_ = 200;
  std::vector<json> events_;
  // Declared last, so it is built after the members its handler reads and destroyed before them.
  TestServer server_{[this](const SeenRequest& req, Conn& c) {
    std::string manifest, package;
    int status = 200;
    {
      // Copies the state under the lock and answers without it, so the pauses during a download do
      // not block a test or callback that needs the mutex.
      std::lock_guard lock(mutex_);
      manifest = manifest_;
      package = served_package_;
      status = manifest_status_;
    }
    if (req.target == "/latest.json") {
      c.write(http_response(status, status == 200 ? "OK" : "Not Found",
                            {{"Content-Type", "application/json"}}, manifest));
    } else if (req.target == "/pkg") {
      // In pieces, so that the download reports more than one chunk.
      c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(package.size()) + "\r\n\r\n");
      // 204812 bytes go out as three pieces of 65536 and one of 8204. The pause after each makes
      // it unlikely that they arrive as a single read.
      for (std::size_t i = 0; i < package.size(); i += 64 * 1024) {
        c.write(std::string_view(package).substr(i, 64 * 1024));
        c.pause(std::chrono::milliseconds(10));
      }
    } else {
      c.write(http_response(404, "Not Found", {}, "missing"));
    }
  }};
};

TEST_F(Updater, ValidSignaturesInstallThePackage) {
  for (const auto* sig : {&material().sig_prehashed, &material().sig_legacy}) {
    SCOPED_TRACE(split_lines(*sig)[2]);
    // The first round has already replaced the program, so the old content must be put back for
    // the second round to prove anything.
    write_file(target_, "#old-program");
    events_.clear();
    publish("2.0.0", *sig);
    auto c = check();
    ASSERT_EQ(c.error, "");
    ASSERT_TRUE(c.update);
    EXPECT_EQ(c.update->version, "2.0.0");
    EXPECT_EQ(c.update->notes, "Faster sends.");
    EXPECT_EQ(c.update->pub_date, "2026-12-01T10:00:00Z");
    ASSERT_EQ(check_and_install(), "");
    EXPECT_EQ(read_file(target_), material().package);
    struct stat st {};
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(folder(), std::vector<std::string>{"kelu"});  // no temporary file left behind

    // Started with the length, one Progress per chunk adding up to the package, then Finished.
    ASSERT_GE(events_.size(), 4u);
    EXPECT_EQ(events_.front(), (json{{"event", "Started"},
                                     {"data", {{"contentLength", material().package.size()}}}}));
    EXPECT_EQ(events_.back(), (json{{"event", "Finished"}}));
    std::uint64_t sum = 0;
    // Skips the first and last event. Writing i + 1 < size avoids size - 1, which would wrap
    // around for an empty unsigned size.
    for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
      ASSERT_EQ(events_[i]["event"], "Progress");
      sum += events_[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, material().package.size());
  }
}

TEST_F(Updater, RefusedPackagesLeaveTheProgramUntouched) {
  const auto& m = material();
  // The genuine key id, to be planted in a signature that was made with the other key.
  std::string a_key_id = key_id_of(m.sig_prehashed);
  std::string flipped = m.package;
  // Flips the lowest bit of one byte, turning 'p' into 'q'. The length stays the same, so nothing
  // but the signature can tell the difference.
  flipped[1000] ^= 0x01;
  auto changed_comment = split_lines(m.sig_prehashed);
  // Still names version 2.0.0, so the version check has no reason to object and the refusal must
  // come from the signature over the comment.
  changed_comment[2] = "trusted comment: timestamp:1 file:kelu version:2.0.0 channel:beta";
  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    std::string expected;
  };
  const std::string refused = "Update signature check failed: ";
  // The pairs separate the checks from each other. A foreign signature is normally stopped by its
  // key id; with our id planted in it, it gets past that comparison and fails on the signature
  // itself. The two version cases are properly signed and fail on what their trusted comment says.
  std::vector<Case> cases = {
      {"flipped byte", m.sig_prehashed, flipped,
       refused + "the package does not match its signature"},
      {"flipped byte, legacy", m.sig_legacy, flipped,
       refused + "the package does not match its signature"},
      {"another key", m.sig_other_key, m.package,
       refused + "the package was signed with another key"},
      {"another key under our key id", patch_sig_line(m.sig_other_key, 2, a_key_id), m.package,
       refused + "the package does not match its signature"},
      {"wrong key id", patch_sig_line(m.sig_prehashed, 2, "12345678"), m.package,
       refused + "the package was signed with another key"},
      {"changed trusted comment", join_lines(changed_comment), m.package,
       refused + "the signature's trusted comment was changed"},
      {"unknown algorithm", patch_sig_line(m.sig_prehashed, 0, "Xy"), m.package,
       refused + "the signature uses an unknown algorithm"},
      {"older signed version", m.sig_old_version, m.package,
       refused + "the package is signed for version 1.0.5, not 2.0.0"},
      {"no signed version", m.sig_no_version, m.package,
       refused + "the signature does not name the version it is for"},
      {"not a signature", "garbage", m.package,
       refused + "the signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(mutex_);
      served_package_ = c.served;
    }
    publish("2.0.0", c.signature);
    EXPECT_EQ(check_and_install(), c.expected);
    // No case reinstalls the old program, so this also shows that the earlier refusals left it
    // alone.
    EXPECT_EQ(read_file(target_), "#old-program");
    EXPECT_EQ(folder(), std::vector<std::string>{"kelu"});
  }
}

TEST_F(Updater, ChecksThatFindNothingOrFail) {
  // Offering the installed version, or an older one, is a normal result: no update and no error
  // text.
  publish("1.0.7", material().sig_prehashed);
  auto same = check();
  EXPECT_EQ(same.error, "");
  EXPECT_FALSE(same.update);
  publish("1.0.6", material().sig_prehashed);
  auto downgrade = check();
  EXPECT_EQ(downgrade.error, "");
  EXPECT_FALSE(downgrade.update);
  // A pre-release ranks below its release, so 1.0.7-beta is older than the installed 1.0.7.
  publish("1.0.7-beta", material().sig_prehashed);
  EXPECT_FALSE(check().update);

  {
    // The block ends before check() is called. Holding the lock across that call would block the
    // server's handler on the same mutex until the wait timed out.
    std::lock_guard lock(mutex_);
    manifest_status_ = 404;
  }
  EXPECT_EQ(check().error, "Update check failed: the update server answered HTTP 404");
  {
    std::lock_guard lock(mutex_);
    // The status returns to 200 so that the check gets as far as parsing the cut-off JSON.
    manifest_status_ = 200;
    manifest_ = "{\"version\": \"2.0.0\", ";
  }
  EXPECT_EQ(check().error, "Update check failed: the update manifest is not valid JSON");
  {
    std::lock_guard lock(mutex_);
    // The dummy signature plays no part: the plain http address is already refused during the
    // check, before a download begins.
    manifest_ =
        json{{"version", "2.0.0"},
             {"platforms",
              {{"linux-x86_64", {{"url", "http://updates.example.com/k"}, {"signature", "s"}}}}}}
            .dump();
  }
  EXPECT_EQ(check().error, "Update check failed: the update package address must use https");
  {
    std::lock_guard lock(mutex_);
    manifest_ = json{{"version", "2.0.0"}, {"platforms", json::object()}}.dump();
  }
  EXPECT_EQ(check().error,
            "Update check failed: the update manifest has no package for linux-x86_64");
  EXPECT_EQ(read_file(target_), "#old-program");
  EXPECT_EQ(folder(), std::vector<std::string>{"kelu"});
}

TEST(UpdateVersions, CompareAsSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    // The expected sign: -1 when a is older than b, 0 when they are equal, 1 when a is newer.
    int order;
  };
  // Numbers compare as numbers, so 10 is above 9 and alpha.10 above alpha.2. A leading v and build
  // data after + do not count, a missing part is zero (1.2 equals 1.2.0), and a pre-release with
  // fewer parts ranks lower.
  for (const auto& c : std::vector<Case>{{"1.0.7-beta", "1.0.7", -1},
                                         {"v1.0.0", "2.0.0", -1},
                                         {"1.0.10", "1.0.9", 1},
                                         {"v1.2.0", "1.2", 0},
                                         {"1.0.7+build.5", "1.0.7", 0},
                                         {"1.0.7-alpha.2", "1.0.7-alpha.10", -1},
                                         {"1.0.7-alpha", "1.0.7-alpha.1", -1},
                                         {"1.0.7-rc.1", "1.0.7-beta", 1}}) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto r = update::compare_versions(c.a, c.b);
    ASSERT_TRUE(r);
    // Reduces the result to its sign, so the test does not depend on the size of the number
    // returned.
    EXPECT_EQ(*r < 0 ? -1 : *r > 0 ? 1 : 0, c.order);
  }
  // Text that is no version gives an empty result instead of an order. An empty part, as in 1..2,
  // is enough for that.
  EXPECT_FALSE(update::compare_versions("latest", "1.0.0"));
  EXPECT_FALSE(update::compare_versions("1..2", "1.0.0"));
}

TEST(UpdateKeys, TheBuildSettingFormAndTheKeyFileAreBothAccepted) {
  ASSERT_EQ(material().setup_error, "");
  std::string file = read_file(material().dir / "a.pub");
  // Base64 writes 4 characters for every 3 bytes or remainder, so 152 characters correspond to a
  // key file of 112 to 114 bytes.
  EXPECT_EQ(material().pubkey_a.size(), 152u);
  // Three forms of the same key: the whole file in base64, the file as it is, and its second line
  // alone, without the comment.
  for (const auto& text : {material().pubkey_a, file, split_lines(file)[1]}) {
    auto k = update::parse_public_key(text);
    // The variant holds either a key or an error text. The message on the right is evaluated only
    // when the assertion fails, which is when the text is there to be read.
    ASSERT_TRUE(std::holds_alternative<update::PublicKey>(k)) << std::get<std::string>(k);
  }
  EXPECT_EQ(std::get<std::string>(update::parse_public_key("RWQ")),
            "the public key is not a minisign key");
}

}  // namespace
}  // namespace kelu::test
