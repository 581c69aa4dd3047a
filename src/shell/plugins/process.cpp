// Process exit and restart.

#include <gio/gio.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/termination.hpp"
#include "platform/update_install.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

class ProcessPlugin : public Plugin {
 public:
  std::string_view name() const override { return "process"; }

  bool handle(PluginCall& call) override {
    if (call.command == "exit") {
      // A missing code counts as 0. The mask below keeps the low eight bits, which is what an exit
      // status can carry: 257 becomes 1 and 256 becomes 0.
      std::uint64_t code = core::optional_u64(call.args, call.full_name, "code").value_or(0);
      call.respond(core::Reply::success());
      call.host.quit(static_cast<int>(code & 0xff));
      return true;
    }
    if (call.command == "restart") {
      // The path, not the running inode: after a self-update it names the new program.
      auto exe = platform::running_executable();
      if (!exe) {
        call.respond(core::Reply::failure("Cannot find the program to restart"));
        return true;
      }
      std::string self = exe->string();
      // The new program gets its own path as its single argument; the null ends the list, as
      // g_spawn_async requires.
      gchar* argv[] = {self.data(), nullptr};
      GError* error = nullptr;
      // The lambda runs in the child between fork and exec, so what it releases there does not
      // change this process.
      if (!g_spawn_async(
              nullptr, argv, nullptr, G_SPAWN_DEFAULT,
              [](gpointer) { platform::release_termination_requests(); }, nullptr, nullptr,
              &error)) {
        // The message is copied before the GError that owns it is freed.
        std::string text = error != nullptr ? error->message : "restart failed";
        if (error != nullptr) g_error_free(error);
        call.respond(core::Reply::failure(text));
        return true;
      }
      call.respond(core::Reply::success());
      // Quitting comes after a successful spawn, so a failed restart leaves this program running.
      call.host.quit(0);
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin() { return std::make_unique<ProcessPlugin>(); }

}  // namespace kelu::shell
