#pragma once
// The engine's HTTP clients: the shared direct and system-proxy clients and the cache of
// custom-proxy clients, keyed by address and credentials.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/poisonable_mutex.hpp"
#include "http/engine.hpp"
#include "platform/system_proxy.hpp"

namespace kelu::http {

ClientHandle direct_client();
ClientHandle system_proxy_client();

struct ProxyCheck {
  bool ok = false;
  std::string value;  // the trimmed address as typed, or the error text for the user
};
ProxyCheck validate_custom_proxy_url(std::string_view address);

// A cached client for the key (address NUL user NUL password), or the error text.
struct ClientOrError {
  ClientHandle client;
  std::string error;
};
ClientOrError get_custom_proxy_client(const std::string& address,
                                      const std::optional<std::string>& username,
                                      const std::optional<std::string>& password);

// The proxies of the system client in the order they were found (the first one is used).
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::vector<std::string> system_proxy_candidates(const platform::SystemProxyReadResult& registry,
                                                 const EnvLookup& env);
// Whether libcurl would take the text as a proxy address.
bool proxy_address_usable(const std::string& address, std::string* why = nullptr);

// For tests.
core::PoisonableMutex& custom_proxy_client_cache_lock();
std::size_t custom_proxy_client_cache_size();

}  // namespace kelu::http
