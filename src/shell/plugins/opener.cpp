// The opener plug-in: addresses, files and "show in folder", each inside its scope; its page
// script sends Ctrl/Shift-clicked and target="_blank" links to the system's handler.

#include "platform/opener.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

// Each command checks its scope first and only then calls the platform function, whose returned
// text is the error, or empty on success.
class OpenerPlugin : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }

  std::string page_script() const override {
    // Listens on the window in the bubbling phase, so the page's own handlers run first and a
    // click they cancelled is left alone. The composed path finds the link even when the click
    // lands on an image inside it or within an open shadow root. The default action is cancelled
    // only once a bridge is found, as the link would otherwise do nothing at all. The command
    // checks the address again on the host side, so the list of schemes here only decides which
    // clicks are taken over.
    return R"JS((function () {
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = e.composedPath ? e.composedPath() : [];
    var a = null;
    for (var i = 0; i < path.length; i++) {
      var n = path[i];
      if (n && (n.tagName === 'A' || n.tagName === 'AREA') && n.href) { a = n; break; }
    }
    if (!a) return;
    if (!(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(a.href); } catch (err) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    // A frame reaches the bridge of its top frame when it shares its origin; otherwise the
    // click is left to the web view, whose navigation rules hand such addresses out too.
    var k = window.__KELU__;
    if (!k) { try { k = window.top.__KELU__; } catch (err) { k = null; } }
    if (!k) return;
    e.preventDefault();
    k.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)JS";
  }

  bool handle(PluginCall& call) override {
    const CapabilityList& caps = call.host.capabilities();
    if (call.command == "open_url") {
      const std::string url = core::required_string(call.args, call.full_name, "url");
      // The refusal is a normal failure reply, and true is still returned because the command
      // itself is known.
      if (!caps.url_allowed(url)) {
        call.respond(core::Reply::failure("Not allowed to open url " + url));
        return true;
      }
      answer(call, platform::open_url(url));
      return true;
    }
    if (call.command == "open_path") {
      const std::string path = core::required_string(call.args, call.full_name, "path");
      if (!caps.path_allowed(call.full_name, path, call.host.scope_resolver())) {
        call.respond(core::Reply::failure("Not allowed to open path " + path));
        return true;
      }
      answer(call, platform::open_path(path));
      return true;
    }
    if (call.command == "reveal_item_in_dir") {
      // A list (the page sends the one path it saved); every item must be inside the scope.
      const auto paths = core::required_string_list(call.args, call.full_name, "paths");
      // An empty list would pass both loops below and be reported as a success.
      if (paths.empty()) {
        call.respond(core::Reply::failure("No path to reveal"));
        return true;
      }
      // All paths are checked before the first is shown, so one forbidden path among several means
      // that none is revealed.
      for (const auto& path : paths) {
        if (!caps.path_allowed(call.full_name, path, call.host.scope_resolver())) {
          call.respond(core::Reply::failure("Not allowed to open path " + path));
          return true;
        }
      }
      std::string error;
      for (const auto& path : paths) {
        error = platform::reveal_in_file_manager(path);
        // Stops at the first error and reports that one; the items before it have already been
        // shown.
        if (!error.empty()) break;
      }
      answer(call, error);
      return true;
    }
    return false;
  }

 private:
  static void answer(PluginCall& call, const std::string& error) {
    call.respond(error.empty() ? core::Reply::success() : core::Reply::failure(error));
  }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

}  // namespace kelu::shell
