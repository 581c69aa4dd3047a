#pragma once
// The engine's commands as the dispatcher calls them.

#include <optional>
#include <string>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::http {

// Returns at once, before any network work: decodes `args` and hands the request to the
// engine; answers through `respond` (an HttpResponsePayload or one error text), never inside
// this call.
void send_http_request(const core::Args& args, core::Responder respond);
// Error text ("Cancel registry lock poisoned"), or nullopt.
std::optional<std::string> cancel_http_request(const std::string& request_id);

}  // namespace kelu::http
