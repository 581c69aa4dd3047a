#pragma once
// The whole life of one send: register the cancel flag, choose the client, run the exchange,
// retry once directly after certain system-proxy failures, unregister, log.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/poisonable_mutex.hpp"
#include "http/engine.hpp"
#include "http/exchange.hpp"
#include "http/records.hpp"

namespace kelu::http {

inline constexpr const char* registry_poisoned_text = "Cancel registry lock poisoned";
inline constexpr int client_ip_cache_ttl_secs = 60;

// `done` runs once, on a task thread, the engine thread or (when the request fails before it
// is handed over) the calling thread; it must not block.
void run_http_request(SendHttpRequestArgs args, ExchangeDone done);

// The process-wide cancel registry.
struct CancelRegistry {
  core::PoisonableMutex mutex;
  std::map<std::string, std::shared_ptr<CancelFlag>> flags;
};
CancelRegistry& cancel_registry();

// The client-address cache of the log entries; tests poison its lock or empty it.
core::PoisonableMutex& client_ip_cache_lock();
void reset_client_ip_cache_for_test();
// Which route an answer took, for the lookup.
void lookup_client_ip(bool use_proxy, const SendHttpRequestArgs& args,
                      std::function<void(std::optional<std::string>)> done);

bool is_direct_retry_status(std::uint16_t status);

}  // namespace kelu::http
