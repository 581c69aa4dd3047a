/*
 * Builds two plug-in lists, with new instances at each call and in the order written here.
 * Building the first also runs the updater plug-in's constructor, which can change the
 * process-wide HTTP engine settings.
 */
#include "shell/plugin.hpp"

namespace kelu::shell {

PluginList registered_plugins() {
  PluginList list;
  list.push_back(make_shell_plugin());
  list.push_back(make_dialog_plugin());
  list.push_back(make_fs_plugin());
  list.push_back(make_opener_plugin());
  list.push_back(make_process_plugin());
  list.push_back(make_updater_plugin());
  list.push_back(make_prevent_default_plugin());
  return list;
}

PluginList builtin_plugins() {
  PluginList list;
  list.push_back(make_path_plugin());
  list.push_back(make_event_plugin());
  list.push_back(make_window_plugin());
  list.push_back(make_webview_plugin());
  list.push_back(make_app_plugin());
  list.push_back(make_resources_plugin());
  return list;
}

}  // namespace kelu::shell
