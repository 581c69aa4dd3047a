/*
 * Turns the display store records into JSON text and back, and decodes the entry that a set
 * command brings. Writing goes from the store through its order and entries down to the single
 * entry, each level appending to one output text. Reading takes the same path with a text reader,
 * and a false from an inner callback fails every record around it, so one bad entry rejects the
 * whole text. The decoder works on already parsed JSON instead and carries an error text up to its
 * caller.
 */
#include "response_display/records.hpp"

#include <array>

#include "response_display/value_decode.hpp"

namespace kelu::response_display {

namespace {

// Callbacks receive a member's index in these lists, so the order of names and the index tests in
// the callbacks have to change together.
constexpr std::array<std::string_view, 2> failed_request_names = {"method", "url"};
constexpr std::array<std::string_view, 4> entry_names = {"response", "errorMessage",
                                                         "failedRequest", "cancelled"};
// Bit i stands for the name at index i: 1u << 3 is 8, which leaves the three members before it
// optional.
constexpr std::uint32_t entry_required = 1u << 3;  // cancelled
constexpr std::array<std::string_view, 3> store_names = {"day", "order", "entries"};

void write_failed_request(const StoredFailedRequest& request, std::string& out) {
  core::JsonObjectWriter o(out);
  core::append_json_string(o.member("method"), request.method);
  core::append_json_string(o.member("url"), request.url);
  o.finish();
}

void write_order(const std::vector<std::string>& order, std::string& out) {
  out.push_back('[');
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) out.push_back(',');
    core::append_json_string(out, order[i]);
  }
  out.push_back(']');
}

// The map has no fixed order, so equal stores may give different text. Recency is recorded in the
// order list alone.
void write_entries(const DisplayEntries& entries, std::string& out) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, entry] : entries) {
    if (!first) out.push_back(',');
    first = false;
    core::append_json_string(out, key);
    out.push_back(':');
    write_response_display_entry_json(entry, out);
  }
  out.push_back('}');
}

std::optional<StoredFailedRequest> parse_failed_request(core::JsonReader& r) {
  StoredFailedRequest request;
  // The mask 0x3 sets bits 0 and 1, so both method and url have to be present.
  const bool ok = core::read_json_record(r, failed_request_names, 0x3, [&](std::size_t i) {
    std::optional<std::string> text = core::read_required_text(r);
    if (!text) return false;
    (i == 0 ? request.method : request.url) = std::move(*text);
    return true;
  });
  if (!ok) return std::nullopt;
  return request;
}

std::optional<ResponseDisplayEntry> parse_entry(core::JsonReader& r) {
  ResponseDisplayEntry entry;
  const bool ok =
      core::read_json_record(r, entry_names, entry_required, [&](std::size_t i) -> bool {
        switch (i) {
          case 0: return parse_optional_stored_response_info(r, entry.response);
          case 1: return core::read_optional_text(r, entry.errorMessage);
          case 2:
            if (r.consume_null()) {
              entry.failedRequest.reset();
              return true;
            }
            // A request that fails to parse leaves the field empty, and the false returned next
            // rejects the entry. An empty field is accepted when the member is null or missing.
            entry.failedRequest = parse_failed_request(r);
            return entry.failedRequest.has_value();
          default: {
            const std::optional<bool> v = r.read_bool();
            if (!v) return false;
            entry.cancelled = *v;
            return true;
          }
        }
      });
  if (!ok) return std::nullopt;
  return entry;
}

// Keeps the keys in file order, which is the order of use. Repeated keys and keys without an entry
// are accepted here.
bool parse_order(core::JsonReader& r, std::vector<std::string>& order) {
  order.clear();
  // Turns away null and other kinds of value before the array reader starts.
  if (r.peek() != '[') return false;
  return core::read_json_array(r, [&](std::size_t) {
    std::optional<std::string> key = r.read_string();
    if (!key) return false;
    order.push_back(std::move(*key));
    return true;
  });
}

// Entries read before a failing one stay in the map, so its contents count only when true is
// returned.
bool parse_entries(core::JsonReader& r, DisplayEntries& entries) {
  entries.clear();
  if (r.peek() != '{') return false;
  return core::read_json_object(r, [&](const std::string& key) {
    std::optional<ResponseDisplayEntry> entry = parse_entry(r);
    if (!entry) return false;
    entries.insert_or_assign(key, std::move(*entry));  // a repeated key keeps its later entry
    return true;
  });
}

// The result is an error text or nothing, so an empty result means that both fields were filled.
value_decode::Error decode_failed_request(const nlohmann::json& value, StoredFailedRequest& out) {
  return value_decode::decode_record(value, failed_request_names, "struct StoredFailedRequest",
                                     [&](std::size_t i, const nlohmann::json* v) {
                                       return value_decode::text(v, failed_request_names[i],
                                                                 i == 0 ? out.method : out.url);
                                     });
}

}  // namespace

// Used for the get reply as well as for the file, so both show an entry alike. Each value, nested
// records included, is completed in the text that its member call returned before the next member
// is opened.
void write_response_display_entry_json(const ResponseDisplayEntry& entry, std::string& out) {
  core::JsonObjectWriter o(out);
  std::string& r = o.member("response");
  if (entry.response) {
    write_stored_response_info_json(*entry.response, r);
  } else {
    r.append("null");
  }
  core::append_json_optional_string(o.member("errorMessage"), entry.errorMessage);
  std::string& f = o.member("failedRequest");
  if (entry.failedRequest) {
    write_failed_request(*entry.failedRequest, f);
  } else {
    f.append("null");
  }
  core::append_json_bool(o.member("cancelled"), entry.cancelled);
  o.finish();
}

std::string display_store_to_json(const DisplayStore& store) {
  std::string out;
  core::JsonObjectWriter o(out);
  core::append_json_string(o.member("day"), store.day);
  write_order(store.order, o.member("order"));
  write_entries(store.entries, o.member("entries"));
  o.finish();
  return out;
}

// Writes the same order and entries as the store writer but leaves out the day. An empty snapshot
// still has both members, and the load command uses that text as its fallback.
std::string display_store_snapshot_to_json(const DisplayStoreSnapshot& snapshot) {
  std::string out;
  core::JsonObjectWriter o(out);
  write_order(snapshot.order, o.member("order"));
  write_entries(snapshot.entries, o.member("entries"));
  o.finish();
  return out;
}

std::optional<DisplayStore> parse_display_store(std::string_view text) {
  core::JsonReader r(text);
  DisplayStore store;
  // The mask 0x7 requires day, order and entries. The day is taken as plain text here;
  // load_display_store compares it with today.
  const bool ok = core::read_json_record(r, store_names, 0x7, [&](std::size_t i) -> bool {
    switch (i) {
      case 0: {
        std::optional<std::string> day = r.read_string();
        if (!day) return false;
        store.day = std::move(*day);
        return true;
      }
      case 1: return parse_order(r, store.order);
      default: return parse_entries(r, store.entries);
    }
  });
  // A complete record followed by more text, such as a second object, is refused too.
  if (!ok || !r.at_end()) return std::nullopt;
  return store;
}

DecodeResult<ResponseDisplayEntry> response_display_entry_from_json(const nlohmann::json& value) {
  namespace vd = value_decode;
  ResponseDisplayEntry entry;
  // The callback returns an error, so nullopt means the member is fine, the reverse of the true
  // that the text reader's callbacks return. A missing member arrives as a null pointer.
  const vd::Error error = vd::decode_record(
      value, entry_names, "struct ResponseDisplayEntry",
      [&](std::size_t i, const nlohmann::json* v) -> vd::Error {
        switch (i) {
          case 0: {
            // Missing and null are treated alike, as in the text reader, and leave the response
            // empty.
            if (v == nullptr || v->is_null()) return std::nullopt;
            DecodeResult<StoredResponseInfo> info = stored_response_info_from_json(*v);
            if (!info) return info.error();
            entry.response = std::move(info.value());
            return std::nullopt;
          }
          case 1: return vd::optional_text(v, entry.errorMessage);
          case 2: {
            if (v == nullptr || v->is_null()) return std::nullopt;
            StoredFailedRequest request;
            if (vd::Error e = decode_failed_request(*v, request)) return e;
            entry.failedRequest = std::move(request);
            return std::nullopt;
          }
          default: return vd::boolean(v, entry_names[i], entry.cancelled);
        }
      });
  if (error) return DecodeResult<ResponseDisplayEntry>::failure(*error);
  return entry;
}

}  // namespace kelu::response_display
