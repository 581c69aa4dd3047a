#pragma once
// The configuration object assembled from what the build embedded: identity, the window,
// updater and build settings, the asset table and the capability list.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/assets.hpp"
#include "shell/capabilities.hpp"
#include "shell/embedded.hpp"

namespace kelu::shell {

struct WindowConfig {
  std::string label = "main";
  std::string title;
  std::string url = "index.html";
  int width = 1280, height = 800;
  int min_width = 1280, min_height = 800;
  int max_width = 3000, max_height = 2800;
  bool resizable = true;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  WindowConfig main_window;
  nlohmann::json app_config;  // the whole embedded app.json (build settings applied)
  std::shared_ptr<const AssetTable> assets;
  std::shared_ptr<const CapabilityList> capabilities;
};

// Straight-line construction from constants of the build; throws only on a broken build.
AppContext build_app_context(const EmbeddedContext& embedded);

// Counts how often build_app_context ran in this process (it must run once).
int app_context_build_count();

}  // namespace kelu::shell
