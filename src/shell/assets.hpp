#pragma once
// Serving of the embedded web build: the lookup order and on-request decompression.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded.hpp"

namespace kelu::shell {

struct ServedAsset {
  std::string path;  // the table path that answered
  std::string content_type;
  std::string bytes;  // decompressed
};

class AssetTable {
 public:
  AssetTable(const EmbeddedAsset* assets, std::size_t count);

  // The path itself, then path + ".html", path + "/index.html", then "index.html".
  // nullopt when nothing answers (or a blob does not decompress).
  std::optional<ServedAsset> serve(std::string_view request_path) const;
  // Only the lookup, without decompressing.
  const EmbeddedAsset* find(std::string_view request_path) const;
  // Decompresses a page and the scripts and style sheets it links ahead of their requests, on
  // the calling thread; serve() hands each out once. The start page's first script takes ~10 ms
  // to decompress, time the main loop does not have while the page starts.
  void prepare(std::string_view page_path) const;
  std::size_t size() const { return assets_.size(); }

 private:
  const EmbeddedAsset* exact(std::string_view path) const;
  std::vector<EmbeddedAsset> assets_;
  mutable std::mutex prepared_mutex_;
  mutable std::map<std::string, std::string, std::less<>> prepared_;
  // Served while prepare() ran: its copies of these would never be asked for.
  mutable bool preparing_ = false;
  mutable std::set<std::string, std::less<>> served_while_preparing_;
};

// The same-origin scripts and style sheets a page links (src and href values that are paths),
// as table paths.
std::vector<std::string> linked_asset_paths(std::string_view html);

std::string content_type_for(std::string_view path);
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

}  // namespace kelu::shell
