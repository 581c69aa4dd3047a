#pragma once
// The records that cross the bridge for send_http_request.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Response headers by name, in the order the server first sent each name: the viewer lists them
// so. Setting a name again replaces its value in place.
class ResponseHeaders {
 public:
  using Entry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<Entry>::const_iterator;

  ResponseHeaders() = default;
  ResponseHeaders(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) set(e.first, e.second);
  }

  void set(std::string name, std::string value) {
    for (Entry& e : entries_) {
      if (e.first == name) {
        e.second = std::move(value);
        return;
      }
    }
    entries_.emplace_back(std::move(name), std::move(value));
  }
  const_iterator find(std::string_view name) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == name) return it;
    return entries_.end();
  }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

struct HttpResponsePayload {
  std::string body;
  std::string contentType;
  std::uint16_t status = 0;
  std::string statusText;
  double timeMs = 0;
  std::uint64_t sizeBytes = 0;
  ResponseHeaders headers;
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
