// The engine's and the download's commands in a build without the HTTP engine (the Windows
// build of the platform layer and the stores): the command table still takes their names, and
// each answers one error, never inside the call, as the real tasks do.

#include "core/task_pool.hpp"
#include "http/commands.hpp"
#include "release/commands.hpp"

namespace kelu {
namespace {

constexpr const char* engine_missing_text = "The HTTP engine is not part of this build";

void answer_later(core::Responder respond) {
  core::spawn(
      [respond = std::move(respond)] { respond(core::Reply::failure(engine_missing_text)); });
}

}  // namespace

void http::send_http_request(const core::Args& /*args*/, core::Responder respond) {
  answer_later(std::move(respond));
}

// Nothing is ever in flight, so there is nothing to cancel.
std::optional<std::string> http::cancel_http_request(const std::string& /*request_id*/) {
  return std::nullopt;
}

void release::download_release(core::Args /*args*/, core::Responder respond) {
  answer_later(std::move(respond));
}

}  // namespace kelu
