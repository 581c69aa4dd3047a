/*
 * Converts a stored HTTP response to JSON text and reads it back in two ways: from the text of the
 * store file, and from JSON that is already parsed. Both ways fill a local record member by member
 * and hand it out only when the whole record was accepted. They differ in how they fail, the text
 * reader giving an empty optional and the decoder an error text. The switches in both select
 * fields by position in the shared name list.
 */
#include "response_display/stored_response.hpp"

#include <array>
#include <limits>

#include "response_display/value_decode.hpp"

namespace kelu::response_display {

namespace {

// The position of a name is its case number in both switches, so inserting or moving a name means
// renumbering the cases in each.
constexpr std::array<std::string_view, 8> member_names = {
    "status", "statusText", "ok", "timeMs", "sizeBytes", "headers", "body", "contentType"};
// Eight set bits, one for each name above; a ninth required member would need 0x1FF.
constexpr std::uint32_t all_required = 0xFF;

// Values have to be strings, so a number or null as a header value fails the whole response. An
// empty object is fine and gives no headers.
bool read_headers(core::JsonReader& r, HeaderMap& out) {
  out.clear();
  if (r.peek() != '{') return false;
  return core::read_json_object(r, [&](const std::string& name) {
    std::optional<std::string> value = r.read_string();
    if (!value) return false;
    out.insert_or_assign(name, std::move(*value));  // a repeated name keeps its later value
    return true;
  });
}

}  // namespace

// Writes all eight members whatever their values, which the reader relies on because it requires
// each of them.
void write_stored_response_info_json(const StoredResponseInfo& info, std::string& out) {
  core::JsonObjectWriter o(out);
  core::append_json_u64(o.member("status"), info.status);
  core::append_json_string(o.member("statusText"), info.statusText);
  core::append_json_bool(o.member("ok"), info.ok);
  core::append_json_double(o.member("timeMs"), info.timeMs);
  core::append_json_u64(o.member("sizeBytes"), info.sizeBytes);
  serialize_headers_field(o, info.headers);
  core::append_json_string(o.member("body"), info.body);
  core::append_json_string(o.member("contentType"), info.contentType);
  o.finish();
}

std::optional<StoredResponseInfo> parse_stored_response_info(core::JsonReader& r) {
  StoredResponseInfo info;
  const bool ok = core::read_json_record(r, member_names, all_required, [&](std::size_t i) -> bool {
    switch (i) {
      case 0: {
        // The limit is checked before the narrowing cast, so 70000 is refused instead of wrapping
        // round to 4464.
        const auto v = core::read_unsigned(r, std::numeric_limits<std::uint16_t>::max());
        if (!v) return false;
        info.status = static_cast<std::uint16_t>(*v);
        return true;
      }
      case 1: {
        auto v = core::read_required_text(r);
        if (!v) return false;
        info.statusText = std::move(*v);
        return true;
      }
      case 2: {
        const auto v = r.read_bool();
        if (!v) return false;
        info.ok = *v;
        return true;
      }
      case 3: {
        const auto v = core::read_double(r);
        if (!v) return false;
        info.timeMs = *v;
        return true;
      }
      case 4: {
        // The full 64-bit range is allowed, so this value needs no cast.
        const auto v = core::read_unsigned(r, std::numeric_limits<std::uint64_t>::max());
        if (!v) return false;
        info.sizeBytes = *v;
        return true;
      }
      case 5: return read_headers(r, info.headers);
      case 6: {
        auto v = core::read_required_text(r);
        if (!v) return false;
        info.body = std::move(*v);
        return true;
      }
      default: {
        auto v = core::read_required_text(r);
        if (!v) return false;
        info.contentType = std::move(*v);
        return true;
      }
    }
  });
  if (!ok) return std::nullopt;
  return info;
}

// An empty result has two meanings, told apart by the return value: true for null, false for a
// response that could not be read. Callers must test the return value, not the optional.
bool parse_optional_stored_response_info(core::JsonReader& r,
                                         std::optional<StoredResponseInfo>& out) {
  if (r.consume_null()) {
    out.reset();
    return true;
  }
  out = parse_stored_response_info(r);
  return out.has_value();
}

DecodeResult<StoredResponseInfo> stored_response_info_from_json(const nlohmann::json& value) {
  namespace vd = value_decode;
  StoredResponseInfo info;
  // Each case returns nullopt for success or the error that ends up in the failed result. The name
  // is passed along to the helpers together with the value.
  const vd::Error error = vd::decode_record(
      value, member_names, "struct StoredResponseInfo",
      [&](std::size_t i, const nlohmann::json* v) -> vd::Error {
        const std::string_view name = member_names[i];
        switch (i) {
          case 0: {
            std::uint64_t n = 0;
            // With 65535 as the upper bound, the cast below cannot lose bits.
            if (vd::Error e = vd::unsigned_integer(v, name, 65535, "u16", n)) return e;
            info.status = static_cast<std::uint16_t>(n);
            return std::nullopt;
          }
          case 1: return vd::text(v, name, info.statusText);
          case 2: return vd::boolean(v, name, info.ok);
          case 3: return vd::number(v, name, info.timeMs);
          case 4:
            return vd::unsigned_integer(v, name, std::numeric_limits<std::uint64_t>::max(), "u64",
                                        info.sizeBytes);
          case 5: {
            // A missing member and one of the wrong type get different error texts, so the pointer
            // is tested before it is dereferenced.
            if (v == nullptr) return vd::missing_field(name);
            if (!v->is_object()) return core::type_mismatch(*v, "a map");
            info.headers.clear();
            // Names and values pass through to_valid_utf8 because load_display_store discards a
            // whole file whose text is not valid UTF-8. Names that become equal on the way share
            // one slot, which keeps the value visited last.
            for (auto it = v->begin(); it != v->end(); ++it) {
              if (!it.value().is_string()) return core::type_mismatch(it.value(), "a string");
              info.headers.insert_or_assign(
                  core::to_valid_utf8(it.key()),
                  core::to_valid_utf8(it.value().get_ref<const std::string&>()));
            }
            return std::nullopt;
          }
          case 6: return vd::text(v, name, info.body);
          default: return vd::text(v, name, info.contentType);
        }
      });
  // Headers or other fields filled before the error are dropped with the local record.
  if (error) return DecodeResult<StoredResponseInfo>::failure(*error);
  return info;
}

}  // namespace kelu::response_display
