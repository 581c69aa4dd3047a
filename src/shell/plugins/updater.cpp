// The signed self-update: "check" reads the manifest and hands the page a handle for a newer
// version; "download_and_install" downloads that package, verifies it and installs it. The page
// restarts the program afterwards through the process plug-in.

#include "update/updater.hpp"

#include <cstdlib>

#include "core/build_settings.hpp"
#include "core/channel.hpp"
#include "http/engine.hpp"
#include "platform/update_install.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"
#include "shell/resources.hpp"

namespace kelu::shell {
namespace {

// Both commands build their settings here, so the check and the later install work with the same
// endpoint, public key, version and platform key.
update::UpdateSettings settings_for(const Host& host) {
  const core::BuildSettings b = core::build_settings();
  update::UpdateSettings s;
  s.endpoint = b.update_endpoint;
  s.public_key = b.update_pubkey;
  s.current_version = host.context().version;
  s.platform = platform::update_platform_key();
  return s;
}

class UpdaterPlugin : public Plugin {
 public:
  UpdaterPlugin() {
    // End-to-end tests serve their update origins behind a test certificate authority.
    if (const char* ca = std::getenv("KELU_TEST_CA_FILE"); ca != nullptr && *ca != '\0') {
      // The settings are read, changed in one field and written back, so the other engine settings
      // survive. They are process-wide, so the change reaches beyond the updater. An unset or
      // empty variable changes nothing.
      http::EngineSettings e = http::engine_settings();
      e.ca_file = ca;
      http::set_engine_settings(e);
    }
  }

  std::string_view name() const override { return "updater"; }

  bool handle(PluginCall& call) override {
    if (call.command == "check") {
      auto settings = settings_for(call.host);
      // The callback holds copies of the responder and the version instead of a reference to the
      // call, so it stays usable after handle has returned.
      update::check_for_update(
          settings, [respond = call.respond,
                     current = settings.current_version](update::CheckOutcome outcome) {
            if (!outcome.error.empty())
              return respond(core::Reply::failure(std::move(outcome.error)));
            // No newer version is a success with null data, which the page can tell apart from a
            // failed check.
            if (!outcome.update) return respond(core::Reply::success(nullptr));
            // The table shares ownership of the manifest and keeps it until the page closes the
            // id. The local pointer is still needed to fill the reply. Each check that finds an
            // update adds a new entry.
            auto manifest = std::make_shared<update::Manifest>(std::move(*outcome.update));
            std::uint64_t rid = resources().add(manifest);
            respond(core::Reply::success(
                {{"rid", rid},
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
      std::uint64_t channel = core::required_channel(call.args, call.full_name, "onEvent");
      // A missing id becomes 0. The table numbers its entries from 1, so 0 finds nothing and ends
      // in the failure below.
      std::uint64_t rid = core::optional_u64(call.args, call.full_name, "rid").value_or(0);
      auto manifest = resources().get<update::Manifest>(rid);
      if (!manifest) {
        call.respond(
            core::Reply::failure("Update install failed: the update handle is no longer valid"));
        return true;
      }
      // The page names the update by its handle alone; the manifest comes from the table. Progress
      // events go to the page's channel, while the last callback answers the call itself, with an
      // empty string meaning success.
      update::download_and_install(
          settings_for(call.host), *manifest,
          [channel](nlohmann::json event) { core::send_channel(channel, std::move(event)); },
          [respond = call.respond](std::string error) {
            respond(error.empty() ? core::Reply::success()
                                  : core::Reply::failure(std::move(error)));
          });
      // True says that the command was recognised; the answer comes from the callback above.
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace kelu::shell
