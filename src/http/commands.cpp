#include "http/commands.hpp"

#include <atomic>
#include <memory>
#include <thread>

#include "core/reply_bodies.hpp"
#include "core/task_pool.hpp"

#include "http/engine.hpp"
#include "http/records.hpp"
#include "http/run.hpp"

namespace kelu::http {
namespace {

core::Reply to_reply(ExchangeResult r, bool stream_large_body) {
  if (r.ok && stream_large_body && r.payload.body.size() > stream_body_threshold) {
    // Handing tens of megabytes over as one reply holds the page while it is decoded; the page
    // reads a held body in pieces instead.
    r.payload.bodyStream = core::reply_bodies().put(std::move(r.payload.body));
    r.payload.body.clear();
  }
  if (!r.ok) return core::Reply::failure(std::move(r.error));
  std::string body = std::move(r.payload.body);
  r.payload.body.clear();
  core::Reply reply = core::Reply::success_text(http_response_payload_to_json(r.payload));
  if (!body.empty()) reply.attached.push_back({{"body"}, std::move(body)});
  return reply;
}

}  // namespace

void send_http_request(const core::Args& args, core::Responder respond) {
  // Decoding and starting the run take microseconds and touch no network: the request goes
  // straight to the engine thread, which answers from there. A hop through the task pool first
  // would cost a thread hand-over per send. An answer that is ready before this call returns
  // (bad arguments, an unusable proxy) still goes out from a task, never inside the dispatch.
  SendHttpRequestArgs decoded;
  try {
    decoded = decode_send_http_request_args(args);
  } catch (const core::ArgError& e) {
    core::spawn([respond = std::move(respond), text = std::string(e.what())]() mutable {
      respond(core::Reply::failure(std::move(text)));
    });
    return;
  }
  struct Dispatch {
    std::atomic<bool> returned{false};
    std::thread::id thread = std::this_thread::get_id();
  };
  auto dispatch = std::make_shared<Dispatch>();
  const bool stream = decoded.streamLargeBody;
  run_http_request(std::move(decoded), [dispatch, stream,
                                        respond = std::move(respond)](ExchangeResult r) mutable {
    if (!dispatch->returned.load() && std::this_thread::get_id() == dispatch->thread) {
      core::spawn([respond = std::move(respond), r = std::move(r), stream]() mutable {
        respond(to_reply(std::move(r), stream));
      });
      return;
    }
    respond(to_reply(std::move(r), stream));
  });
  dispatch->returned.store(true);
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
