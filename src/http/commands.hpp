#pragma once
// The engine's commands as the dispatcher calls them.

#include <optional>
#include <string>

#include "app/args.hpp"
#include "app/reply.hpp"

namespace kelu::http {

// Returns at once; decodes `args` when the task starts and answers through `respond`
// (an HttpResponsePayload or one error text).
void send_http_request(app::Args args, app::Responder respond);
// Error text ("Cancel registry lock poisoned"), or nullopt.
std::optional<std::string> cancel_http_request(const std::string& request_id);

}  // namespace kelu::http
