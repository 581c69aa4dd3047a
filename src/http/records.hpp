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
  // The caller reads a large body through the asset scheme (`bodyStream`) instead of the reply.
  bool streamLargeBody = false;
};

struct HttpResponsePayload {
  std::string body;
  std::string contentType;
  std::uint16_t status = 0;
  std::string statusText;
  double timeMs = 0;
  std::uint64_t sizeBytes = 0;
  std::map<std::string, std::string> headers;
  // Set when the body is held for the page (core/reply_bodies): `body` is then empty.
  std::optional<std::string> bodyStream;
};

// Bodies above this size go through the asset scheme when the caller asks for it.
inline constexpr std::size_t stream_body_threshold = std::size_t{1024} * 1024;

inline constexpr const char* send_command = "send_http_request";

// Throws core::ArgError with the bridge's text for the first bad member.
SendHttpRequestArgs decode_send_http_request_args(const core::Args& args);
// One part from an object or a five-element array; the reason text on failure.
std::optional<MultipartPartPayload> decode_multipart_part(const nlohmann::json& value,
                                                          std::string& reason);

// The reply text: compact JSON, members in the record's order, then `headers`, then
// `bodyStream` when the body is held.
std::string http_response_payload_to_json(const HttpResponsePayload& payload);

}  // namespace kelu::http
