#pragma once
// `StoredResponseInfo`: an HTTP response as the response panel keeps it, with its writer, its
// text reader (for the store file) and its decoder of an already parsed JSON value (for the
// `entry` argument of the set command).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "core/json_text.hpp"
#include "response_display/decode_result.hpp"

namespace kelu::response_display {

// Header name to value; names compared exactly; no meaningful order.
using HeaderMap = std::unordered_map<std::string, std::string>;

struct StoredResponseInfo {
  std::uint16_t status = 0;
  std::string statusText;
  bool ok = false;
  double timeMs = 0;
  std::uint64_t sizeBytes = 0;
  HeaderMap headers;
  std::string body;
  std::string contentType;

  bool operator==(const StoredResponseInfo&) const = default;
};

// Writes the member `headers` (an object of texts, in the map's own order) into `object`. The
// HTTP engine's response writer uses it too, so both records write headers alike. Works with
// any map of text to text.
template <class Map>
void serialize_headers_field(core::JsonObjectWriter& object, const Map& headers) {
  std::string& out = object.member("headers");
  out.push_back('{');
  bool first = true;
  for (const auto& [name, value] : headers) {
    if (!first) out.push_back(',');
    first = false;
    core::append_json_string(out, name);
    out.push_back(':');
    core::append_json_string(out, value);
  }
  out.push_back('}');
}

void write_stored_response_info_json(const StoredResponseInfo& info, std::string& out);

// Reads one record at the reader's position (object or array form); the reader stands just
// past it afterwards.
std::optional<StoredResponseInfo> parse_stored_response_info(core::JsonReader& r);
// The value of a `response` member: `null` is an absent response (returns true, `out` empty).
bool parse_optional_stored_response_info(core::JsonReader& r,
                                         std::optional<StoredResponseInfo>& out);

DecodeResult<StoredResponseInfo> stored_response_info_from_json(const nlohmann::json& value);

}  // namespace kelu::response_display
