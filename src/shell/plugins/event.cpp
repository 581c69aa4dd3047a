// Page event listeners and emits, including the main window's close request.

#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

class EventPlugin : public Plugin {
 public:
  std::string_view name() const override { return "event"; }

  bool handle(PluginCall& call) override {
    const std::string& n = call.full_name;
    if (call.command == "listen") {
      const std::string event = core::required_string(call.args, n, "event");
      const auto handler = core::optional_u64(call.args, n, "handler");
      // Tests whether the number is present, not its value, so handler 0 is accepted.
      if (!handler) {
        throw core::ArgError(core::invalid_args_text(
            n, "handler", "command " + n + " missing required key handler"));
      }
      call.host.add_listener(event, *handler);
      // The handler number doubles as the event id: listening with handler 42 answers 42, and the
      // page passes 42 back as `eventId` to stop.
      call.respond(core::Reply::success(*handler));
      return true;
    }
    if (call.command == "unlisten") {
      const std::string event = core::required_string(call.args, n, "event");
      const auto id = core::optional_u64(call.args, n, "eventId");
      // Without an `eventId` nothing is removed, and the call still succeeds, as it does for an id
      // that is not registered.
      if (id) call.host.remove_listener(event, *id);
      call.respond(core::Reply::success());
      return true;
    }
    if (call.command == "emit" || call.command == "emit_to") {
      const std::string event = core::required_string(call.args, n, "event");
      // A missing payload reaches the listeners as null. The event's messages are queued before
      // the reply is sent, and the emit succeeds even when nobody listens.
      const nlohmann::json* payload = core::find_arg(call.args, n, "payload");
      // One window: emit_to "main" and emit reach the same listeners.
      call.host.emit(event, payload != nullptr ? *payload : nlohmann::json(nullptr));
      call.respond(core::Reply::success());
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<EventPlugin>(); }

}  // namespace kelu::shell
