// The shell plug-in: `open` for addresses, and the page script that sends target="_blank" links
// with a web address to the system's handler instead of a new web view.

#include <regex>

#include "platform/opener.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

class ShellPlugin : public Plugin {
 public:
  std::string_view name() const override { return "shell"; }

  // The listener sits on the body, so links added later are covered as well, and closest finds the
  // link when the click hits an element inside it. A frame without its own bridge tries the top
  // window's; reading that across origins throws, hence the inner try. The default action is
  // cancelled after a bridge is found, so without one the click keeps its normal effect.
  std::string page_script() const override {
    return R"JS((function () {
  function attach() {
    document.body.addEventListener('click', function (e) {
      var el = e.target && e.target.closest ? e.target.closest('a') : null;
      if (!el) return;
      var href = el.href;
      if (!href || !/^(https?:\/\/|mailto:|tel:)/.test(href) || el.target !== '_blank') return;
      var k = window.__KELU__;
      if (!k) { try { k = window.top.__KELU__; } catch (err) { k = null; } }
      if (!k) return;  // a frame of another origin: the web view's navigation rules take it
      e.preventDefault();
      k.invoke('plugin:shell|open', { path: href }).catch(function () {});
    });
  }
  if (document.body) attach(); else document.addEventListener('DOMContentLoaded', attach);
})();
)JS";
  }

  bool handle(PluginCall& call) override {
    if (call.command != "open") return false;
    const std::string path = core::required_string(call.args, call.full_name, "path");
    // Static, so the pattern is compiled once. After the scheme it needs a word character and at
    // least one more character: "mailto:a@b" passes, "mailto:a" does not.
    static const std::regex allowed(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    if (!std::regex_search(path, allowed)) {
      call.respond(
          core::Reply::failure("Scoped shell IO error: the address is not allowed: " + path));
      return true;
    }
    const std::string error = platform::open_url(path);
    // An empty string from open_url means success.
    call.respond(error.empty() ? core::Reply::success() : core::Reply::failure(error));
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_shell_plugin() { return std::make_unique<ShellPlugin>(); }

}  // namespace kelu::shell
