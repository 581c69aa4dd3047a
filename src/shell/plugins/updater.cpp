// The signed self-update: "check" reads the manifest and hands the page a handle for a newer
// version; "download_and_install" downloads that package, verifies it and installs it. The page
// restarts the program afterwards through the process plug-in.

#include "app/build_settings.hpp"
#include "app/channel.hpp"
#include "platform/update_install.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"
#include "shell/resources.hpp"
#include "update/updater.hpp"

namespace kelu::shell {
namespace {

update::UpdateSettings settings_for(const Host& host) {
  const app::BuildSettings b = app::build_settings();
  update::UpdateSettings s;
  s.endpoint = b.update_endpoint;
  s.public_key = b.update_pubkey;
  s.current_version = host.context().version;
  s.platform = platform::update_platform_key();
  return s;
}

class UpdaterPlugin : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }

  bool handle(PluginCall& call) override {
    if (call.command == "check") {
      auto settings = settings_for(call.host);
      update::check_for_update(settings, [respond = call.respond, current = settings.current_version](
                                             update::CheckOutcome outcome) {
        if (!outcome.error.empty()) return respond(app::Reply::failure(std::move(outcome.error)));
        if (!outcome.update) return respond(app::Reply::success(nullptr));
        auto manifest = std::make_shared<update::Manifest>(std::move(*outcome.update));
        std::uint64_t rid = resources().add(manifest);
        respond(app::Reply::success({{"rid", rid},
                                     {"currentVersion", current},
                                     {"version", manifest->version},
                                     {"date", manifest->pub_date.empty() ? nlohmann::json(nullptr)
                                                                         : nlohmann::json(manifest->pub_date)},
                                     {"body", manifest->notes},
                                     {"rawJson", manifest->raw}}));
      });
      return true;
    }
    if (call.command == "download_and_install") {
      std::uint64_t channel = app::required_channel(call.args, call.full_name, "onEvent");
      std::uint64_t rid = app::optional_u64(call.args, call.full_name, "rid").value_or(0);
      auto manifest = resources().get<update::Manifest>(rid);
      if (!manifest) {
        call.respond(app::Reply::failure("Update install failed: the update handle is no longer valid"));
        return true;
      }
      update::download_and_install(
          settings_for(call.host), *manifest,
          [channel](nlohmann::json event) { app::send_channel(channel, std::move(event)); },
          [respond = call.respond](std::string error) {
            respond(error.empty() ? app::Reply::success() : app::Reply::failure(std::move(error)));
          });
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace kelu::shell
