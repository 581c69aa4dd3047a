// The updater's commands; the signed self-update is not part of this build yet.

#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

class UpdaterPlugin : public Plugin {
 public:
  std::string_view name() const override { return "updater"; }
  bool handle(PluginCall& call) override {
    call.respond(core::Reply::failure("Command " + call.full_name +
                                      " is not available: self-update is not built yet"));
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace kelu::shell
