// The application's identity and the resource table of plug-ins.

#include "shell/host.hpp"
#include "shell/plugin.hpp"
#include "shell/resources.hpp"

namespace kelu::shell {
namespace {

inline constexpr const char* shell_version = "1.0.0";

class AppPlugin : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  // Each known command only fills `value`, and the single reply after the chain sends it. An
  // unknown command returns false before that point, so it is left unanswered here.
  bool handle(PluginCall& call) override {
    const AppContext& c = call.host.context();
    const std::string& cmd = call.command;
    nlohmann::json value;
    if (cmd == "version") {
      value = c.version;
    } else if (cmd == "name") {
      value = c.package_name;
    } else if (cmd == "identifier") {
      value = c.identifier;
    } else if (cmd == "shell_version") {
      value = shell_version;
    } else if (cmd == "bundle_type") {
      // Looks up a nested key: {"bundle":{"targets":"deb"}} gives "deb", and a configuration
      // without that key gives the default.
      value = c.app_config.value("/bundle/targets"_json_pointer, std::string("nsis"));
    } else if (cmd == "supports_multiple_windows") {
      value = false;
    } else if (cmd == "register_listener" || cmd == "remove_listener") {
      // Accepted so that the page's call succeeds, but nothing is registered or removed; the reply
      // is null.
      value = nullptr;
    } else {
      return false;
    }
    call.respond(app::Reply::success(std::move(value)));
    return true;
  }
};

class ResourcesPlugin : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }
  bool handle(PluginCall& call) override {
    if (call.command != "close") return false;
    // A call without `rid` is treated as number 0, and the page gets a success whatever number it
    // named.
    resources().close(app::optional_u64(call.args, call.full_name, "rid").value_or(0));
    call.respond(app::Reply::success());
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }
std::unique_ptr<Plugin> make_resources_plugin() { return std::make_unique<ResourcesPlugin>(); }

}  // namespace kelu::shell
