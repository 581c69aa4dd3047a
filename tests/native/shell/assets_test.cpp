// Serving the embedded web build: the lookup order, shared blobs, decompression and types.

#include "shell/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "context_fixture.hpp"

namespace kelu::shell {
namespace {

// Compresses in one call. size goes in as the buffer's capacity and comes back as the number of
// bytes written, so the final resize() cuts off the unused tail.
std::string compress(const std::string& data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  // The encoder reports 0 when it cannot give a bound, and an empty buffer would leave it nowhere
  // to write.
  if (size == 0) size = data.size() + 64;
  std::string out(size, '\0');
  const bool ok =
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

// A small table in the shape the generator writes: paths to compressed blobs, one blob shared.
class Table {
 public:
  // The reference stays valid as more blobs are added, because push_back on a deque does not move
  // existing elements. Passing one reference to add() twice is how two paths come to share a blob.
  const std::string& blob(const std::string& content) {
    blobs_.push_back(compress(content));
    return blobs_.back();
  }
  // The path is copied into paths_, but the entry only points at the blob's bytes. A string passed
  // in from outside must therefore outlive the table and stay unchanged.
  void add(std::string_view path, const std::string& blob) {
    paths_.emplace_back(path);
    entries_.push_back(
        {paths_.back(), reinterpret_cast<const unsigned char*>(blob.data()), blob.size()});
  }
  void add_file(std::string_view path, const std::string& content) { add(path, blob(content)); }
  // Call this after the last add(): the count is taken now, and a later add() may move the entries
  // this pointer refers to.
  AssetTable table() const { return AssetTable(entries_.data(), entries_.size()); }

 private:
  std::deque<std::string> blobs_;  // stable addresses
  std::deque<std::string> paths_;
  std::vector<EmbeddedAsset> entries_;
};

// Comes to 588,890 bytes of very repetitive text, so the decompressed result is many times larger
// than its blob.
std::string big_text() {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i) + " of the main script\n";
  return s;
}

class AssetLookup : public ::testing::Test {
 protected:
  // Runs before each test of the fixture with a fresh table. "/both" exists in all three forms
  // that the lookup tries, and "/pair" only as a page and a folder index, so each step of the
  // order can be seen to win over the later ones.
  void SetUp() override {
    t_.add_file("/index.html", "<!doctype html><title>kelu</title>");
    t_.add_file("/assets/index-Cbo449jT.js", big_text());
    t_.add_file("/assets/index-BSSk6q7i.css", "body{margin:0}");
    // The count keeps the zero byte and the byte after it; a plain conversion would stop after
    // "wOF2".
    t_.add_file("/assets/fonts/PlusJakartaSans-Regular.woff2", std::string("wOF2\0\x01", 6));
    const std::string& logo = t_.blob(std::string("\x89PNG\r\n\x1a\nlogo", 12));
    t_.add("/logo.png", logo);
    t_.add("/kelu.png", logo);
    t_.add_file("/favicon.ico", "ico");
    t_.add_file("/about.html", "about page");
    t_.add_file("/docs/index.html", "docs index");
    t_.add_file("/both", "bare");
    t_.add_file("/both.html", "with html");
    t_.add_file("/both/index.html", "folder index");
    t_.add_file("/pair.html", "pair html");
    t_.add_file("/pair/index.html", "pair folder");
  }
  Table t_;
};

TEST_F(AssetLookup, PathThenHtmlThenFolderIndexThenTheIndexPage) {
  const AssetTable table = t_.table();
  struct Case {
    std::string request;
    std::string served;
  };
  // For "/pair" the bare path is missing, "/pair.html" is found and the folder index is not used.
  // "/workspace/12/request/5" misses all three forms and ends at the index page. A query such as
  // "?v=2" plays no part in the lookup.
  const std::vector<Case> cases = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/login", "/index.html"},  // a route of the interface: its router takes over
      {"/workspace/12/request/5", "/index.html"},
      {"/missing.js", "/index.html"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/both", "/both"},       // the path itself wins over both others
      {"/pair", "/pair.html"},  // ".html" wins over the folder index
      {"/logo.png", "/logo.png"},
      {"/logo.png?v=2", "/logo.png"},
      {"/assets/index-BSSk6q7i.css", "/assets/index-BSSk6q7i.css"},
      {"/Logo.png", "/index.html"},  // case matters
  };
  for (const Case& c : cases) {
    const std::optional<ServedAsset> a = table.serve(c.request);
    ASSERT_TRUE(a) << c.request;
    // The answer carries the path of the file that was found, not the one requested, which shows
    // which form won.
    EXPECT_EQ(a->path, c.served) << c.request;
  }
  EXPECT_EQ(table.serve("/login")->bytes, "<!doctype html><title>kelu</title>");
  EXPECT_EQ(table.serve("/about")->bytes, "about page");
  EXPECT_EQ(table.serve("/both")->bytes, "bare");
}

TEST_F(AssetLookup, SharedBlobsServeIdenticalBytes) {
  const AssetTable table = t_.table();
  const auto logo = table.serve("/logo.png");
  const auto kelu = table.serve("/kelu.png");
  ASSERT_TRUE(logo && kelu);
  EXPECT_EQ(logo->bytes, kelu->bytes);
  EXPECT_EQ(logo->bytes, std::string("\x89PNG\r\n\x1a\nlogo", 12));
  // Sharing a blob does not merge the entries: each answer still names its own path.
  EXPECT_EQ(kelu->path, "/kelu.png");
  EXPECT_EQ(table.serve("/assets/index-Cbo449jT.js")->bytes, big_text());
  EXPECT_EQ(table.serve("/assets/fonts/PlusJakartaSans-Regular.woff2")->bytes,
            std::string("wOF2\0\x01", 6));
}

TEST_F(AssetLookup, ContentTypes) {
  const AssetTable table = t_.table();
  // The type follows the file served, so a route without an extension is HTML once it falls back
  // to the index page.
  EXPECT_EQ(table.serve("/login")->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(table.serve("/assets/index-Cbo449jT.js")->content_type,
            "text/javascript; charset=utf-8");
  EXPECT_EQ(table.serve("/assets/index-BSSk6q7i.css")->content_type, "text/css; charset=utf-8");
  EXPECT_EQ(table.serve("/logo.png")->content_type, "image/png");
  // The content is just the text "ico", so the type comes from the extension and not from the
  // bytes.
  EXPECT_EQ(table.serve("/favicon.ico")->content_type, "image/x-icon");
  EXPECT_EQ(table.serve("/assets/fonts/PlusJakartaSans-Regular.woff2")->content_type, "font/woff2");
  EXPECT_EQ(table.serve("/both")->content_type, "application/octet-stream");
}

TEST(AssetTableEdges, APreparedPageAndWhatItLinksAreServedAlikeAndDecompressedAgainAfterwards) {
  const std::string page =
      R"(<html><head><link rel="icon" href="./logo.png"><script defer src="/start.js"></script>)"
      R"(<script type="module" crossorigin src="./assets/index-A1.js"></script>)"
      R"(<link rel="stylesheet" href="./assets/index-B2.css"><script src="//elsewhere/x.js">)"
      R"(</script><script src="./assets/missing.js"></script></head></html>)";
  // Scripts are listed first and stylesheets after them, whatever their order in the page. A
  // leading "./" becomes "/". The icon link and the "//" address on another host are left out,
  // while missing.js is kept because only the page's text is consulted here.
  EXPECT_EQ(linked_asset_paths(page),
            (std::vector<std::string>{"/start.js", "/assets/index-A1.js", "/assets/missing.js",
                                      "/assets/index-B2.css"}));
  Table t;
  t.add_file("/index.html", page);
  t.add_file("/start.js", "start");
  t.add_file("/assets/index-A1.js", big_text());
  t.add_file("/assets/index-B2.css", "body{margin:0}");
  const AssetTable table = t.table();
  // The name is given without a leading slash. The page links to missing.js, which the table does
  // not hold, and preparing must cope with that.
  table.prepare("index.html");
  // Both rounds must give the same answers, whether the bytes were made ready by prepare() or are
  // decompressed for the request.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(table.serve("/")->bytes, page);
    EXPECT_EQ(table.serve("/start.js")->bytes, "start");
    const auto script = table.serve("/assets/index-A1.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->bytes, big_text());
    EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(table.serve("/assets/index-B2.css")->bytes, "body{margin:0}");
  }
}

// The fallback depends on "/index.html" being in the table. Without it find() gives a null pointer
// and serve() an empty result, while files that do exist are still served.
TEST(AssetTableEdges, WithoutAnIndexPageAMissingFileFails) {
  Table t;
  t.add_file("/app.js", "x");
  const AssetTable table = t.table();
  EXPECT_FALSE(table.serve("/login"));
  EXPECT_FALSE(table.serve("/"));
  EXPECT_EQ(table.find("/login"), nullptr);
  EXPECT_EQ(table.serve("/app.js")->bytes, "x");
}

TEST(AssetTableEdges, ABlobThatDoesNotDecompressIsNotServed) {
  Table t;
  const std::string good = compress("fine");
  // Half of a valid stream: it begins correctly and then ends too early, unlike the garbage, which
  // is not a stream at all. These strings are declared before the table because its entries point
  // into them.
  std::string truncated = good.substr(0, good.size() / 2);
  const std::string garbage = "definitely not brotli";
  t.add("/index.html", good);
  t.add("/cut.js", truncated);
  t.add("/garbage.js", garbage);
  const AssetTable table = t.table();
  // Found, but the bytes cannot be produced: the request fails rather than serving a part.
  EXPECT_NE(table.find("/cut.js"), nullptr);
  EXPECT_FALSE(table.serve("/cut.js"));
  EXPECT_FALSE(table.serve("/garbage.js"));
  EXPECT_EQ(table.serve("/index.html")->bytes, "fine");
  // The decompressor itself reports the early end as a failure instead of returning the part it
  // managed to decode.
  EXPECT_FALSE(brotli_decompress(reinterpret_cast<const unsigned char*>(truncated.data()),
                                 truncated.size()));
}

TEST(EmbeddedAssets, EveryEmbeddedFileDecompressesAndRoutesFallBackToTheIndexPage) {
  const AssetTable& table = *test_support::shared_context().assets;
  const EmbeddedContext& embedded = embedded_context();
  // Without this check an empty build would pass the loop below with nothing tested.
  ASSERT_GT(embedded.asset_count, 0u);
  EXPECT_EQ(table.size(), embedded.asset_count);
  for (std::size_t i = 0; i < embedded.asset_count; ++i) {
    const EmbeddedAsset& a = embedded.assets[i];
    const auto served = table.serve(a.path);
    ASSERT_TRUE(served) << a.path;
    // A file that could not be found would quietly be answered with the index page; comparing the
    // paths rules that out.
    EXPECT_EQ(served->path, a.path);
  }
  const auto login = table.serve("/login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->path, "/index.html");
  EXPECT_EQ(login->content_type, "text/html; charset=utf-8");
  // A build may lack either picture, so the bytes are compared only when both lookups succeed. A
  // non-null result can also be the index page, hence the extra check of the path for "/kelu.png".
  if (table.find("/logo.png") != nullptr && table.find("/kelu.png") != nullptr &&
      table.find("/kelu.png")->path == "/kelu.png") {
    EXPECT_EQ(table.serve("/logo.png")->bytes, table.serve("/kelu.png")->bytes);
  }
}

}  // namespace
}  // namespace kelu::shell
