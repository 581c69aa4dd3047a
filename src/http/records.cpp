/*
 * Converts between the bridge's JSON and the records of a send. decode_send_http_request_args
 * reads the members one after another and throws at the first bad one, so the order of its lines
 * decides which error is reported. Each multipart entry goes through decode_multipart_part, which
 * hands back a reason instead of throwing; the caller wraps that reason in the bridge's text. In
 * the other direction, http_response_payload_to_json writes the reply.
 */
#include "http/records.hpp"

#include "core/json_text.hpp"
#include "response_display/stored_response.hpp"

namespace kelu::http {
namespace {

// Does not return, so callers may use their optional value right after the check.
[[noreturn]] void missing(std::string_view key) {
  std::string reason =
      std::string("command ") + send_command + " missing required key " + std::string(key);
  throw core::ArgError(core::invalid_args_text(send_command, key, reason));
}

// An absent value is an error here, unlike streamLargeBody, which falls back to false.
bool required_bool(const core::Args& args, std::string_view key) {
  auto v = core::optional_bool(args, send_command, key);
  if (!v) missing(key);
  return *v;
}

// A text member of a part: absent/null gives nullopt; another type is a failure.
bool part_text(const nlohmann::json& v, std::optional<std::string>& out, std::string& reason) {
  // Leaves out untouched, so the caller's variable must start empty.
  if (v.is_null()) return true;
  if (!v.is_string()) {
    reason = core::type_mismatch(v, "a string");
    return false;
  }
  out = v.get<std::string>();
  return true;
}

}  // namespace

std::optional<MultipartPartPayload> decode_multipart_part(const nlohmann::json& value,
                                                          std::string& reason) {
  MultipartPartPayload part;
  std::optional<std::string> kind, field;
  if (value.is_object()) {
    auto member = [&](const char* key) -> const nlohmann::json& {
      // Static, because the lambda returns a reference to it. A missing member thereby reads like
      // an explicit null.
      static const nlohmann::json null_value;
      auto it = value.find(key);
      return it == value.end() ? null_value : *it;
    };
    if (!part_text(member("kind"), kind, reason)) return std::nullopt;
    // Null and absent both end here; a number was already refused above as a type mismatch.
    if (!kind) {
      reason = "missing field `kind`";
      return std::nullopt;
    }
    if (!part_text(member("fieldName"), field, reason)) return std::nullopt;
    if (!field) {
      reason = "missing field `fieldName`";
      return std::nullopt;
    }
    if (!part_text(member("value"), part.value, reason)) return std::nullopt;
    if (!part_text(member("filePath"), part.filePath, reason)) return std::nullopt;
    if (!part_text(member("fileName"), part.fileName, reason)) return std::nullopt;
  } else if (value.is_array()) {
    // The positional form is kind, fieldName, value, filePath, fileName. Its length must be
    // exactly five, so unset optional texts are written as null.
    if (value.size() < 5) {
      reason = "invalid length " + std::to_string(value.size()) +
               ", expected struct MultipartPartPayload with 5 elements";
      return std::nullopt;
    }
    if (value.size() > 5) {
      reason =
          "invalid length " + std::to_string(value.size()) + ", expected fewer elements in array";
      return std::nullopt;
    }
    // Tested for a string directly, so null here is a type mismatch and not a missing field.
    for (int i : {0, 1}) {
      if (!value[i].is_string()) {
        reason = core::type_mismatch(value[i], "a string");
        return std::nullopt;
      }
    }
    kind = value[0].get<std::string>();
    field = value[1].get<std::string>();
    if (!part_text(value[2], part.value, reason)) return std::nullopt;
    if (!part_text(value[3], part.filePath, reason)) return std::nullopt;
    if (!part_text(value[4], part.fileName, reason)) return std::nullopt;
  } else {
    reason = core::type_mismatch(value, "struct MultipartPartPayload");
    return std::nullopt;
  }
  // Both branches have filled kind and field by now, or returned.
  part.kind = *kind;
  part.fieldName = *field;
  return part;
}

SendHttpRequestArgs decode_send_http_request_args(const core::Args& args) {
  SendHttpRequestArgs a;
  a.requestId = core::required_string(args, send_command, "requestId");
  a.method = core::required_string(args, send_command, "method");
  a.url = core::required_string(args, send_command, "url");
  auto headers = core::optional_string_map(args, send_command, "headers");
  // An absent map comes back as nullopt; headers is mandatory, so that becomes an error.
  if (!headers) missing("headers");
  a.headers = std::move(*headers);
  a.body = core::optional_string(args, send_command, "body");
  if (const nlohmann::json* parts = core::find_arg(args, send_command, "multipartParts")) {
    if (!parts->is_array()) {
      throw core::ArgError(core::invalid_args_text(send_command, "multipartParts",
                                                   core::type_mismatch(*parts, "a sequence")));
    }
    // Collected apart and assigned after the loop. An empty array still gives a present, empty
    // list, which perform_http_request treats as multipart.
    std::vector<MultipartPartPayload> list;
    for (const auto& item : *parts) {
      std::string reason;
      auto part = decode_multipart_part(item, reason);
      if (!part)
        throw core::ArgError(core::invalid_args_text(send_command, "multipartParts", reason));
      list.push_back(std::move(*part));
    }
    a.multipartParts = std::move(list);
  }
  a.useSystemProxy = required_bool(args, "useSystemProxy");
  a.customProxyUrl = core::optional_string(args, send_command, "customProxyUrl");
  a.customProxyUsername = core::optional_string(args, send_command, "customProxyUsername");
  a.customProxyPassword = core::optional_string(args, send_command, "customProxyPassword");
  a.logRequest = required_bool(args, "logRequest");
  a.streamLargeBody = core::optional_bool(args, send_command, "streamLargeBody").value_or(false);
  return a;
}

std::string http_response_payload_to_json(const HttpResponsePayload& p) {
  std::string out;
  // Room for the body plus the small members; escaping or many headers can make the text grow past
  // it.
  out.reserve(p.body.size() + 256);
  core::JsonObjectWriter o(out);
  core::append_json_string(o.member("body"), p.body);
  core::append_json_string(o.member("contentType"), p.contentType);
  core::append_json_u64(o.member("status"), p.status);
  core::append_json_string(o.member("statusText"), p.statusText);
  core::append_json_double(o.member("timeMs"), p.timeMs);
  core::append_json_u64(o.member("sizeBytes"), p.sizeBytes);
  response_display::serialize_headers_field(o, p.headers);
  // Left out altogether when unset, not written as null.
  if (p.bodyStream) core::append_json_string(o.member("bodyStream"), *p.bodyStream);
  o.finish();
  return out;
}

}  // namespace kelu::http
