#pragma once
// Addresses fixed when the program is built (config/app.json, overridable by CMake cache
// entries). The app context installs them at start-up; tests install their own.

#include <string>

namespace kelu::core {

struct BuildSettings {
  std::string api_base_url;
  std::string public_ip_url;
  std::string update_endpoint;
  std::string update_pubkey;
  std::string proxy_test_url;
};

BuildSettings build_settings();
void set_build_settings(BuildSettings settings);

}  // namespace kelu::core
