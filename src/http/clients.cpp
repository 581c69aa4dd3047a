/*
 * Hands out HTTP clients for three routes: direct, through the system's proxy, and through a proxy
 * the caller names. The first two are built once on first use and shared; custom ones are cached
 * by address and credentials under a lock that can be poisoned. Explicit proxy addresses must pass
 * proxy_address_usable() before a client is built from them, and system candidates that fail it
 * are skipped.
 */
#include "http/clients.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "http/text.hpp"
#include "http/url.hpp"

namespace kelu::http {
namespace {

core::PoisonableMutex cache_mutex;
std::map<std::string, ClientHandle>& cache() {
  static std::map<std::string, ClientHandle> m;
  return m;
}

std::optional<std::string> read_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  std::string s(v);
  if (utf8_lossy(s) != s) return std::nullopt;  // not readable as text
  return s;
}

std::string bracket(const std::string& host) {
  // The colons of an IPv6 host would run into the port: host a::b with port 80 must become
  // [a::b]:80.
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

bool proxy_address_usable(const std::string& address, std::string* why) {
  // An address without a scheme is checked as an HTTP proxy.
  std::string text = address.find("://") == std::string::npos ? "http://" + address : address;
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> owned(curl_url(), curl_url_cleanup);
  CURLU* u = owned.get();
  if (u == nullptr) {
    if (why) *why = "out of memory";
    return false;
  }
  // The flag lets libcurl parse schemes it does not support itself, so the list below decides and
  // the message can name the scheme.
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  bool ok = rc == CURLUE_OK;
  if (!ok && why) *why = curl_url_strerror(rc);
  if (ok) {
    char* raw = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &raw, 0);
    const std::unique_ptr<char, decltype(&curl_free)> scheme(raw, curl_free);
    std::string s = scheme ? lower_ascii(scheme.get()) : "";
    ok = s == "http" || s == "https" || s == "socks4" || s == "socks4a" || s == "socks5" ||
         s == "socks5h";
    if (!ok && why) *why = "unsupported proxy scheme " + s;
  }
  return ok;
}

ClientHandle direct_client() {
  // An empty proxy rule matches nothing and switches libcurl's environment lookup off.
  static ClientHandle client =
      make_client(ClientConfig{"direct HTTP client", std::string(), std::nullopt, {}});
  return client;
}

std::vector<std::string> system_proxy_candidates(const platform::SystemProxyReadResult& registry,
                                                 const EnvLookup& env) {
  std::vector<std::string> out;
  if (const auto* s = std::get_if<platform::SystemProxySettings>(&registry)) {
    if (s->enabled && !s->host.empty()) {
      std::string where = bracket(s->host) + ":" + std::to_string(s->port);
      // One enabled setting can give two candidates, http before socks5. The order matters because
      // system_proxy_client() takes the first; environment values come after both.
      for (const char* scheme : {"http://", "socks5://"}) {
        std::string addr = scheme + where;
        if (proxy_address_usable(addr)) out.push_back(addr);
      }
    }
  }
  for (const char* name :
       {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    auto value = env(name);
    if (value && !value->empty() && proxy_address_usable(*value)) out.push_back(*value);
  }
  return out;
}

ClientHandle system_proxy_client() {
  static ClientHandle client = [] {
    // Runs once, on the first call, so proxy settings changed later do not alter the candidate
    // chosen here.
    auto candidates = system_proxy_candidates(platform::read_system_proxy_settings(), read_env);
    ClientConfig cfg{"proxy HTTP client", std::nullopt, std::nullopt, {}};
    // Every candidate applies to every request, so the first one found is the one used; with
    // none, libcurl's own lookup of the proxy environment decides.
    if (!candidates.empty()) cfg.proxy = candidates.front();
    return make_client(std::move(cfg));
  }();
  return client;
}

ProxyCheck validate_custom_proxy_url(std::string_view address) {
  std::string trimmed = trim_unicode(address);
  if (trimmed.empty()) return {false, "Custom proxy URL is empty"};
  auto parsed = parse_url(trimmed);
  if (const auto* err = std::get_if<std::string>(&parsed)) {
    return {false, "Invalid custom proxy URL: " + *err};
  }
  const auto& parts = std::get<UrlParts>(parsed);
  const std::string& s = parts.scheme;
  // Narrower than proxy_address_usable(), which also takes socks4 and socks4a. On success the
  // second field carries the trimmed address instead of an error text.
  if (s != "http" && s != "https" && s != "socks5" && s != "socks5h") {
    return {false, "Unsupported proxy scheme '" + s + "'. Use http, https, socks5, or socks5h."};
  }
  if (!parts.host || parts.host->empty()) return {false, "Custom proxy URL is missing a host"};
  return {true, trimmed};
}

ClientOrError get_custom_proxy_client(const std::string& address,
                                      const std::optional<std::string>& username,
                                      const std::optional<std::string>& password) {
  // The NUL separators keep the parts apart: "ab" with "c" and "a" with "bc" give different keys.
  // The address enters as given, so another spelling of the same proxy gets its own entry.
  std::string key = address;
  key.push_back('\0');
  key += username.value_or("");
  key.push_back('\0');
  key += password.value_or("");
  {
    auto guard = cache_mutex.lock();
    if (guard.poisoned()) return {nullptr, "Custom proxy client cache lock poisoned"};
    auto it = cache().find(key);
    if (it != cache().end()) return {it->second, {}};
  }
  std::string why;
  if (!proxy_address_usable(address, &why)) return {nullptr, "Invalid custom proxy: " + why};
  ClientConfig cfg{"custom proxy HTTP client", address, std::nullopt, {}};
  // A username without a password is sent with an empty one; a password without a username is not
  // put into the configuration.
  if (username) {
    cfg.proxy_username = *username;
    cfg.proxy_password = password.value_or("");
  }
  // Built outside the lock, so other lookups need not wait. A failure returns before the cache is
  // touched, and the next call tries again.
  ClientHandle built = make_client(std::move(cfg));
  if (!built) return {nullptr, "Failed to build custom proxy client: out of memory"};
  auto guard = cache_mutex.lock();
  if (guard.poisoned()) return {nullptr, "Custom proxy client cache lock poisoned"};
  // Two threads may both miss and build for the same key. emplace keeps the entry already there,
  // so both return the same cached client and the second build is dropped.
  auto [it, inserted] = cache().emplace(key, built);
  return {it->second, {}};
}

core::PoisonableMutex& custom_proxy_client_cache_lock() { return cache_mutex; }

std::size_t custom_proxy_client_cache_size() {
  auto guard = cache_mutex.lock();
  return cache().size();
}

}  // namespace kelu::http
