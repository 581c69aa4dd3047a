#pragma once
// The records of the response display store and their JSON text: the pane state of one tab
// (`ResponseDisplayEntry`), the request it last sent (`StoredFailedRequest`), the whole file
// (`DisplayStore`) and the reply of the load command (`DisplayStoreSnapshot`).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "response_display/decode_result.hpp"
#include "response_display/stored_response.hpp"

namespace kelu::response_display {

struct StoredFailedRequest {
  std::string method;
  std::string url;

  bool operator==(const StoredFailedRequest&) const = default;
};

struct ResponseDisplayEntry {
  std::optional<StoredResponseInfo> response;
  std::optional<std::string> errorMessage;
  std::optional<StoredFailedRequest> failedRequest;
  bool cancelled = false;

  bool operator==(const ResponseDisplayEntry&) const = default;
};

using DisplayEntries = std::unordered_map<std::string, ResponseDisplayEntry>;

struct DisplayStore {
  std::string day;
  std::vector<std::string> order;  // least recently used first
  DisplayEntries entries;

  bool operator==(const DisplayStore&) const = default;
};

struct DisplayStoreSnapshot {
  std::vector<std::string> order;
  DisplayEntries entries;
};

// Writers: compact JSON, members in declaration order, absent members as null.
void write_response_display_entry_json(const ResponseDisplayEntry& entry, std::string& out);
std::string display_store_to_json(const DisplayStore& store);
std::string display_store_snapshot_to_json(const DisplayStoreSnapshot& snapshot);

// The strict text reader of the whole store file; nothing but whitespace may follow the value.
std::optional<DisplayStore> parse_display_store(std::string_view text);

// The decoder of the `entry` argument of the set command.
DecodeResult<ResponseDisplayEntry> response_display_entry_from_json(const nlohmann::json& value);

}  // namespace kelu::response_display
