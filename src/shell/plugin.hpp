#pragma once
// A plug-in of our web-view shell: named commands ("plugin:NAME|CMD"), an optional page script
// installed into every page, and a hook for each new web view.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::shell {

class Host;

struct PluginCall {
  std::string full_name;  // "plugin:fs|read_text_file"
  std::string command;    // "read_text_file"
  core::Args args;
  core::Responder respond;
  Host& host;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual std::string page_script() const { return {}; }
  // Runs on the main thread once the web view of a window exists.
  virtual void on_webview_created(Host&) {}
  // Runs on a bridge worker. Returns false when this shell does not implement the command.
  virtual bool handle(PluginCall& call) = 0;
};

using PluginList = std::vector<std::unique_ptr<Plugin>>;

// The plug-ins in their registration order: shell, dialog, fs, opener, process, updater,
// browser-shortcut suppression; then the shell's built-in ones.
PluginList registered_plugins();
PluginList builtin_plugins();

// Individual factories (plugins/*.cpp).
std::unique_ptr<Plugin> make_shell_plugin();
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_process_plugin();
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_prevent_default_plugin();
std::unique_ptr<Plugin> make_path_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_resources_plugin();

}  // namespace kelu::shell
