#pragma once
// The start page's server requests, sent by the host as the program starts: the page writes
// down the GETs its first screen waited for (with a mark in place of the session), and at the
// next start they leave while WebKit is still starting, with the stored session. A request of
// the page identical to one of them is answered from it, once.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::app {

// Stands for the session in a written-down Authorization header.
inline constexpr std::string_view start_session_mark{"\0session", 8};
inline constexpr const char* start_requests_file_name = "start-requests.json";
// An early answer that no request took this long after the start is not used any more.
inline constexpr std::chrono::seconds start_reply_lifetime{15};

// set_start_requests_cmd {requests: [...]}: writes the plan (an empty list removes it).
// take_start_replies_cmd {}: {replies: [{request, reply}]}, every early answer no request took
// yet with the request it answers (the session in its Authorization, the id left out), once;
// answers still on their way are waited for. The page asks as its document starts, before it
// has read the session, and takes one over only for a request identical to its own.
// Like invoke_handler: true when the name is one of these commands (and then it answers).
bool start_requests_handler(std::string_view name, const core::Args& args,
                            const core::Responder& respond);

struct StartRequestsSetup {
  std::filesystem::path plan;                           // the plan file
  std::string api_base_url;                             // only GETs below it are sent
  std::function<std::optional<std::string>()> session;  // the stored session, if any
  std::function<void(const core::Args&, core::Responder)> send;
};
// Sets where the plan lives and sends its requests on a worker; returns at once.
void start_early_requests(StartRequestsSetup setup);

// True when `args` of a send_http_request equal an early request's (its id aside) that no one
// took yet: then `respond` gets its answer, now or when it arrives.
bool answer_early_request(const core::Args& args, const core::Responder& respond);

// Tests only: forgets the plan path and every early request.
void reset_start_requests_for_test();

}  // namespace kelu::app
