/*
 * Looks up embedded files by path and serves them decompressed. A request goes through find(),
 * which tries several spellings against the sorted table, and then through brotli_decompress(),
 * unless prepare() has already left the bytes in prepared_. The prepared map, the preparing_ flag
 * and the set of paths served meanwhile are shared between threads and guarded by prepared_mutex_;
 * the table itself does not change after construction. Decompression runs outside the lock, so a
 * large file does not hold up other requests.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace kelu::shell {

// The entries are copied but their paths and data still point into the caller's arrays, which must
// outlive the table. Sorting by path is what makes the binary search in exact() valid.
AssetTable::AssetTable(const EmbeddedAsset* assets, std::size_t count)
    : assets_(assets, assets + count) {
  std::sort(assets_.begin(), assets_.end(),
            [](const EmbeddedAsset& a, const EmbeddedAsset& b) { return a.path < b.path; });
}

const EmbeddedAsset* AssetTable::exact(std::string_view path) const {
  auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                             [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
  // lower_bound yields the first path not less than the one asked for, which may be a different
  // path, so equality still has to be checked.
  if (it == assets_.end() || it->path != path) return nullptr;
  return &*it;
}

const EmbeddedAsset* AssetTable::find(std::string_view request_path) const {
  std::string path(request_path);
  // Query and fragment are cut first, since table paths have neither: "/docs/?v=2" becomes
  // "/docs/", then tries "/docs/", "/docs.html" and "/docs/index.html" before the start page.
  if (auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // For "/" the trimmed form stays "/", so it is replaced by nothing here; otherwise the last
  // candidate would be "//index.html", which would not match.
  for (const std::string& candidate :
       {path, trimmed + ".html", (trimmed == "/" ? std::string() : trimmed) + "/index.html"}) {
    if (const EmbeddedAsset* a = exact(candidate)) return a;
  }
  return exact("/index.html");
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  const EmbeddedAsset* a = find(request_path);
  if (a == nullptr) return std::nullopt;
  {
    std::lock_guard lock(prepared_mutex_);
    if (auto it = prepared_.find(a->path); it != prepared_.end()) {
      // The bytes are moved out and the entry erased, so a second request for the same path
      // decompresses again and the memory is not held twice.
      ServedAsset out{std::string(a->path), content_type_for(a->path), std::move(it->second)};
      prepared_.erase(it);
      return out;
    }
    // Checked under the same lock as the lookup, so prepare() either has published its copy by now
    // or will see this path and drop it.
    if (preparing_) served_while_preparing_.emplace(a->path);
  }
  auto bytes = brotli_decompress(a->data, a->size);
  if (!bytes) return std::nullopt;
  return ServedAsset{std::string(a->path), content_type_for(a->path), std::move(*bytes)};
}

void AssetTable::prepare(std::string_view page_path) const {
  const EmbeddedAsset* page = find(page_path);
  if (page == nullptr) return;
  {
    std::lock_guard lock(prepared_mutex_);
    // Set before the slow work starts, so that requests served from here on are recorded.
    preparing_ = true;
  }
  std::vector<std::pair<std::string, std::string>> ready;
  if (auto html = brotli_decompress(page->data, page->size)) {
    for (const std::string& path : linked_asset_paths(*html)) {
      // exact() rather than find(): a link to an absent file would otherwise fall back to the
      // start page and store HTML under the script's path.
      const EmbeddedAsset* a = exact(path);
      if (a == nullptr) continue;
      if (auto bytes = brotli_decompress(a->data, a->size))
        ready.emplace_back(path, std::move(*bytes));
    }
    ready.emplace_back(std::string(page->path), std::move(*html));
  }
  std::lock_guard lock(prepared_mutex_);
  for (auto& [path, bytes] : ready) {
    // A copy of something already served would sit in memory unclaimed. If "/app.js" was requested
    // during the work above, it is dropped here while the others are published.
    if (!served_while_preparing_.contains(path))
      prepared_.insert_or_assign(std::move(path), std::move(bytes));
  }
  preparing_ = false;
  served_while_preparing_.clear();
}

// Collects src values first and href values second, not in document order, and keeps duplicates.
// "./assets/a.js" becomes "/assets/a.js"; "//host/a.js" names another host and is skipped, as is
// "/a.js?v=1", which does not end in a known suffix.
std::vector<std::string> linked_asset_paths(std::string_view html) {
  std::vector<std::string> out;
  for (std::string_view attr : {std::string_view("src=\""), std::string_view("href=\"")}) {
    for (std::size_t at = html.find(attr); at != std::string_view::npos;
         at = html.find(attr, at + 1)) {
      const std::size_t start = at + attr.size();
      const std::size_t end = html.find('"', start);
      if (end == std::string_view::npos) break;
      std::string_view value = html.substr(start, end - start);
      if (value.starts_with("./")) value.remove_prefix(1);
      if (!value.starts_with("/") || value.starts_with("//")) continue;
      if (!value.ends_with(".js") && !value.ends_with(".css")) continue;
      out.emplace_back(value);
    }
  }
  return out;
}

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".svg", "image/svg+xml"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  // The comparison is case-sensitive, so "/LOGO.PNG" gets the generic type at the end.
  for (const auto& [ext, type] : types) {
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) {
      return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 65536> buffer;
  std::size_t available_in = size;
  const std::uint8_t* next_in = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The whole input is given at once, so a request for more input means a truncated blob; it ends
  // the loop and counts as failure, like a decoding error.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    // What is left of available_out tells how much was written. An output of 150000 bytes can
    // arrive as 65536, 65536 and 18928.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace kelu::shell
