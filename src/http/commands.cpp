#include "http/commands.hpp"

#include "app/task_pool.hpp"

#include "http/engine.hpp"
#include "http/records.hpp"
#include "http/run.hpp"

namespace kelu::http {

void send_http_request(app::Args args, app::Responder respond) {
  // The task only decodes and starts the run: files are read on the blocking-I/O pool and the
  // network waits on the engine thread, so no task thread is held by a send.
  app::spawn([args = std::move(args), respond = std::move(respond)]() mutable {
    SendHttpRequestArgs decoded;
    try {
      decoded = decode_send_http_request_args(args);
    } catch (const app::ArgError& e) {
      respond(app::Reply::failure(e.what()));
      return;
    }
    run_http_request(std::move(decoded), [respond = std::move(respond)](ExchangeResult r) {
      if (r.ok) {
        respond(app::Reply::success(http_response_payload_to_json(std::move(r.payload))));
      } else {
        respond(app::Reply::failure(std::move(r.error)));
      }
    });
  });
}

std::optional<std::string> cancel_http_request(const std::string& request_id) {
  bool found = false;
  {
    auto& reg = cancel_registry();
    auto guard = reg.mutex.lock();
    if (guard.poisoned()) return std::string(registry_poisoned_text);
    auto it = reg.flags.find(request_id);
    if (it != reg.flags.end()) {
      it->second->store(true);
      found = true;
    }
  }
  if (found) wake_engine();  // the watcher would see it within 25 ms anyway
  return std::nullopt;
}

}  // namespace kelu::http
