#pragma once
// One attempt of one send: build the request, race it against the cancel flag, shape the answer.

#include <functional>
#include <memory>
#include <string>

#include "http/engine.hpp"
#include "http/records.hpp"

namespace kelu::http {

struct ExchangeResult {
  bool ok = false;
  HttpResponsePayload payload;
  std::string error;
};

using ExchangeDone = std::function<void(ExchangeResult)>;

inline constexpr const char* request_cancelled_text = "RequestCancelled";
inline constexpr const char* network_error_prefix = "NetworkError: ";

// `done` runs once, on a task thread or, for a small answer, on the engine thread: it must not
// block.
void perform_http_request(ClientHandle client, const SendHttpRequestArgs& args,
                          std::shared_ptr<CancelFlag> flag, ExchangeDone done);

// The response head and body as the payload (header filtering, content type, status text).
HttpResponsePayload shape_response(const ResponseHead& head, std::string body, std::uint64_t size);

}  // namespace kelu::http
