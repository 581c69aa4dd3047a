/*
 * Turns the embedded JSON texts and asset array into one AppContext and hands the build's
 * addresses and update key to core as process-wide settings. Required members are read first, then
 * those with fallbacks, the window, the asset table and the capability list. Malformed JSON or a
 * missing required member leaves as an exception; since set_build_settings is the last step, such
 * a failure has not touched the settings.
 */
#include "shell/app_context.hpp"

#include <atomic>
#include <regex>
#include <stdexcept>

#include "core/build_settings.hpp"

namespace kelu::shell {
namespace {
std::atomic<int> build_count{0};
}

int app_context_build_count() { return build_count.load(); }

AppContext build_app_context(const EmbeddedContext& embedded) {
  // Raised on entry, so an attempt that throws counts as well.
  ++build_count;
  AppContext c;
  c.app_config = nlohmann::json::parse(embedded.app_config_json);
  const auto& a = c.app_config;
  // at() throws when a member is absent, value() falls back. The product name has to be read
  // before the package name and the window title, which default to it.
  c.product_name = a.at("productName").get<std::string>();
  c.version = a.at("version").get<std::string>();
  // regex_match must cover the whole text: "1.4.0" passes, while "1.4" and "1.4.0-beta" throw.
  if (!std::regex_match(c.version, std::regex(R"(\d+\.\d+\.\d+)"))) {
    throw std::runtime_error("version is not major.minor.patch: " + c.version);
  }
  c.identifier = a.at("identifier").get<std::string>();
  c.package_name = a.value("/package/name"_json_pointer, c.product_name);
  for (const auto& w : a.at("windows")) {
    // Without a "main" entry the WindowConfig defaults stay and the title is empty; with two, the
    // later one wins.
    if (w.value("label", "") != "main") continue;
    c.main_window.label = "main";
    c.main_window.title = w.value("title", c.product_name);
    c.main_window.url = w.value("url", "index.html");
    c.main_window.width = w.value("width", 1280);
    c.main_window.height = w.value("height", 800);
    c.main_window.min_width = w.value("minWidth", 1280);
    c.main_window.min_height = w.value("minHeight", 800);
    c.main_window.max_width = w.value("maxWidth", 3000);
    c.main_window.max_height = w.value("maxHeight", 2800);
    c.main_window.resizable = w.value("resizable", true);
  }
  c.assets = std::make_shared<AssetTable>(embedded.assets, embedded.asset_count);
  c.capabilities = std::make_shared<CapabilityList>(
      CapabilityList::parse(nlohmann::json::parse(embedded.capabilities_json)));

  const auto& b = a.value("build", nlohmann::json::object());
  core::BuildSettings s;
  s.api_base_url = b.value("apiBaseUrl", "");
  s.public_ip_url = b.value("publicIpUrl", "");
  s.proxy_test_url = b.value("proxyTestUrl", "");
  const auto& updater = a.value("/plugins/updater"_json_pointer, nlohmann::json::object());
  // The first endpoint is the one used; a missing, empty or non-array list leaves the setting at
  // its default.
  if (auto e = updater.find("endpoints"); e != updater.end() && e->is_array() && !e->empty()) {
    s.update_endpoint = (*e)[0].get<std::string>();
  }
  s.update_pubkey = updater.value("pubkey", "");
  core::set_build_settings(std::move(s));
  return c;
}

}  // namespace kelu::shell
