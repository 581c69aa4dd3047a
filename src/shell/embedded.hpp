#pragma once
// The configuration baked into the executable at build time: every file of the web build
// (Brotli-compressed), config/app.json with its build settings, and the capability list.

#include <cstddef>
#include <string_view>

namespace kelu::shell {

struct EmbeddedAsset {
  std::string_view path;  // absolute, e.g. "/index.html"
  const unsigned char* data;
  std::size_t size;
};

struct EmbeddedContext {
  const EmbeddedAsset* assets;
  std::size_t asset_count;
  std::string_view app_config_json;
  std::string_view capabilities_json;
};

// Defined by the generated source of the build.
const EmbeddedContext& embedded_context();

}  // namespace kelu::shell
