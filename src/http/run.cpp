/*
 * Carries one send from registration to its answer. run_http_request puts a cancel flag in the
 * registry, picks a client by target and proxy settings, and starts the exchange. after_attempt
 * takes the result and may start one more exchange without the proxy; finish then removes the flag
 * and delivers. With logging on, the address lookup and the log entry come before delivery. The
 * callbacks share one RunState, which carries the arguments, route and result between threads.
 */
#include "http/run.hpp"

#include <chrono>

#include "core/build_settings.hpp"
#include "core/task_pool.hpp"
#include "http/clients.hpp"
#include "http/text.hpp"
#include "http/url.hpp"
#include "request_log/request_log.hpp"

namespace kelu::http {
namespace {

// Holds one address together with the kind of route it was seen through, since a proxy can show
// another address than a direct connection. The mutex guards the other fields.
struct ClientIpCache {
  core::PoisonableMutex mutex;
  std::optional<std::string> address;
  std::chrono::steady_clock::time_point stored{};
  bool use_proxy = false;
};

ClientIpCache& ip_cache() {
  static ClientIpCache c;
  return c;
}

enum class Route { direct, system_proxy, custom_proxy };

struct RunState {
  SendHttpRequestArgs args;
  std::shared_ptr<CancelFlag> flag;
  std::chrono::steady_clock::time_point start;
  Route route = Route::direct;
  bool retried = false;
  ExchangeResult result;
  ExchangeDone done;
};

// Returns the trimmed text, so " a " gives "a", while absent and blank texts both give nullopt.
std::optional<std::string> blank_to_none(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string t = trim_unicode(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

// Adds whole seconds and the remaining nanoseconds: 1.25 s gives (1 + 250000000 / 1e9) * 1000 =
// 1250 ms.
double elapsed_ms(std::chrono::steady_clock::time_point since) {
  auto d = std::chrono::steady_clock::now() - since;
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
  return (static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) / 1e9) * 1000.0;
}

void finish(const std::shared_ptr<RunState>& st);

void after_attempt(const std::shared_ptr<RunState>& st, ExchangeResult r) {
  if (st->route == Route::system_proxy && !st->retried) {
    // rfind with position 0 tests for the prefix. A cancelled send carries another text and is
    // final.
    bool retry = (!r.ok && r.error.rfind(network_error_prefix, 0) == 0) ||
                 (r.ok && is_direct_retry_status(r.payload.status));
    if (retry) {
      // Set before the second attempt, whose result comes back here and must not start a third.
      // finish reads it too, as the answer then came directly.
      st->retried = true;
      perform_http_request(direct_client(), st->args, st->flag,
                           [st](ExchangeResult second) { after_attempt(st, std::move(second)); });
      return;
    }
  }
  st->result = std::move(r);
  finish(st);
}

void write_log(const std::shared_ptr<RunState>& st, bool use_proxy, std::optional<std::string> ip) {
  const auto& a = st->args;
  const auto& r = st->result;
  // A failed send is logged with status 0, size 0, no proxy and the time since the start of the
  // send, both attempts included.
  request_log::RequestLogEntry entry =
      r.ok ? request_log::build_request_log_entry(
                 a.method, a.url, r.payload.status, r.payload.statusText, r.payload.timeMs,
                 r.payload.sizeBytes, use_proxy, std::move(ip), std::nullopt)
           : request_log::build_request_log_entry(a.method, a.url, 0, "", elapsed_ms(st->start), 0,
                                                  false, std::move(ip), r.error);
  request_log::append_request_log(entry);
}

void finish(const std::shared_ptr<RunState>& st) {
  // A proxy counts as used only for a successful answer of the first attempt on a proxy route.
  bool use_proxy = st->result.ok && !st->retried && st->route != Route::direct;
  {
    auto& reg = cancel_registry();
    auto guard = reg.mutex.lock();
    if (guard.poisoned()) {
      ExchangeResult poisoned;
      poisoned.error = registry_poisoned_text;
      st->done(std::move(poisoned));
      return;
    }
    // Removed before done runs on the normal path, so the caller gets its answer after the entry
    // is gone.
    reg.flags.erase(st->args.requestId);
  }
  if (!st->args.logRequest) {
    st->done(std::move(st->result));
    return;
  }
  // The lookup and the file append must not run on the engine thread.
  core::spawn([st, use_proxy] {
    lookup_client_ip(use_proxy, st->args, [st, use_proxy](std::optional<std::string> ip) {
      write_log(st, use_proxy, std::move(ip));
      st->done(std::move(st->result));
    });
  });
}

}  // namespace

// 407 comes from a proxy by definition; the others can be a gateway's own answer, so a direct
// attempt may still succeed.
bool is_direct_retry_status(std::uint16_t s) {
  return s == 407 || s == 408 || s == 502 || s == 503 || s == 504;
}

CancelRegistry& cancel_registry() {
  static CancelRegistry r;
  return r;
}

core::PoisonableMutex& client_ip_cache_lock() { return ip_cache().mutex; }

void reset_client_ip_cache_for_test() {
  auto guard = ip_cache().mutex.lock();
  ip_cache().address.reset();
}

void lookup_client_ip(bool use_proxy, const SendHttpRequestArgs& args,
                      std::function<void(std::optional<std::string>)> done) {
  ClientHandle client;
  if (use_proxy) {
    // The fallback: a custom proxy that is blank, invalid or yields no client leaves this one in
    // place.
    client = system_proxy_client();
    if (auto proxy = blank_to_none(args.customProxyUrl)) {
      auto checked = validate_custom_proxy_url(*proxy);
      if (checked.ok) {
        auto c = get_custom_proxy_client(checked.value, blank_to_none(args.customProxyUsername),
                                         args.customProxyPassword);
        if (c.client) client = c.client;
      }
    }
  } else {
    client = direct_client();
  }
  auto& cache = ip_cache();
  {
    auto guard = cache.mutex.lock();
    // The age is cut to whole seconds: 59.9 s counts as 59 and hits, 60 s misses. An address from
    // the other kind of route, or a poisoned lock, leads to a fresh lookup.
    if (!guard.poisoned() && cache.address && cache.use_proxy == use_proxy &&
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                         cache.stored)
                .count() < client_ip_cache_ttl_secs) {
      std::string hit = *cache.address;
      done(std::move(hit));
      return;
    }
  }
  std::string url = core::build_settings().public_ip_url;
  if (url.empty()) {
    done(std::nullopt);
    return;
  }
  TransferRequest req;
  req.url = url;
  req.total_timeout_ms = engine_settings().total_timeout_ms;
  req.started = std::chrono::steady_clock::now();
  start_transfer(std::move(client), std::move(req),
                 [use_proxy, done = std::move(done)](TransferResult r) mutable {
                   // The completion may run on the engine thread, so decoding and done, which
                   // appends to the log, move to a task.
                   core::spawn([r = std::move(r), use_proxy, done = std::move(done)] {
                     std::optional<std::string> address;
                     if (r.kind == TransferResult::Kind::response) {
                       std::string ct;
                       for (const auto& [name, value] : r.head.lines) {
                         if (iequals_ascii(name, "content-type")) ct = value;
                       }
                       std::string text = trim_unicode(decode_body_text(r.body, ct));
                       // An empty reply or a local address gives nullopt and is not cached.
                       if (!text.empty() && !is_local_network_host(text)) address = text;
                     }
                     if (address) {
                       auto& c = ip_cache();
                       auto guard = c.mutex.lock();
                       if (!guard.poisoned()) {
                         c.address = *address;
                         c.stored = std::chrono::steady_clock::now();
                         c.use_proxy = use_proxy;
                       }
                     }
                     done(std::move(address));
                   });
                 });
}

void run_http_request(SendHttpRequestArgs args, ExchangeDone done) {
  auto st = std::make_shared<RunState>();
  st->flag = std::make_shared<CancelFlag>(false);
  st->done = std::move(done);
  {
    auto& reg = cancel_registry();
    auto guard = reg.mutex.lock();
    if (guard.poisoned()) {
      ExchangeResult r;
      r.error = registry_poisoned_text;
      st->done(std::move(r));
      return;
    }
    // args is moved into the state further down, so its id must be read before that.
    reg.flags[args.requestId] = st->flag;
  }
  st->start = std::chrono::steady_clock::now();
  st->args = std::move(args);
  const auto& a = st->args;

  ClientHandle client;
  // Local targets come first and skip the proxy settings. The route stays direct, so no retry
  // follows.
  if (is_local_network_url(a.url)) {
    client = direct_client();
  } else if (auto proxy = blank_to_none(a.customProxyUrl); !proxy) {
    st->route = a.useSystemProxy ? Route::system_proxy : Route::direct;
    client = a.useSystemProxy ? system_proxy_client() : direct_client();
  } else {
    auto checked = validate_custom_proxy_url(*proxy);
    if (!checked.ok) {
      // On failure value holds the error text, not an address.
      st->result.error = checked.value;
      return finish(st);
    }
    auto c = get_custom_proxy_client(checked.value, blank_to_none(a.customProxyUsername),
                                     a.customProxyPassword);
    if (!c.client) {
      st->result.error = c.error;
      return finish(st);
    }
    st->route = Route::custom_proxy;
    client = c.client;
  }
  perform_http_request(std::move(client), st->args, st->flag,
                       [st](ExchangeResult r) { after_attempt(st, std::move(r)); });
}

}  // namespace kelu::http
