#pragma once
// Serving of the embedded web build: the lookup order and on-request decompression.

#include <optional>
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
  std::size_t size() const { return assets_.size(); }

 private:
  const EmbeddedAsset* exact(std::string_view path) const;
  std::vector<EmbeddedAsset> assets_;
};

std::string content_type_for(std::string_view path);
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

}  // namespace kelu::shell
