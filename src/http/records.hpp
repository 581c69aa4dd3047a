#pragma once
// The records that cross the bridge for send_http_request.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/args.hpp"

namespace kelu::http {

struct MultipartPartPayload {
  std::string kind;  // "file" makes a file part; anything else a text part
  std::string fieldName;
  std::optional<std::string> value;
  std::optional<std::string> filePath;
  std::optional<std::string> fileName;
};

struct SendHttpRequestArgs {
  std::string requestId;
  std::string method;
  std::string url;
  std::map<std::string, std::string> headers;
  std::optional<std::string> body;
  std::optional<std::vector<MultipartPartPayload>> multipartParts;
  bool useSystemProxy = false;
  std::optional<std::string> customProxyUrl;
  std::optional<std::string> customProxyUsername;
  std::optional<std::string> customProxyPassword;
  bool logRequest = false;
};

struct HttpResponsePayload {
  std::string body;
  std::string contentType;
  std::uint16_t status = 0;
  std::string statusText;
  double timeMs = 0;
  std::uint64_t sizeBytes = 0;
  std::map<std::string, std::string> headers;
};

inline constexpr const char* send_command = "send_http_request";

// Throws core::ArgError with the bridge's text for the first bad member.
SendHttpRequestArgs decode_send_http_request_args(const core::Args& args);
// One part from an object or a five-element array; the reason text on failure.
std::optional<MultipartPartPayload> decode_multipart_part(const nlohmann::json& value,
                                                          std::string& reason);

// The reply text: compact JSON, members in the record's order, `headers` last.
std::string http_response_payload_to_json(const HttpResponsePayload& payload);

}  // namespace kelu::http
