// Browser-shortcut suppression: the generated key script, and the four web-view settings that
// make the window behave like an application (no error page, no default context menu, no
// script dialogs, no developer tools).

#include "shell/prevent_default.hpp"

#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

// TRUE tells WebKit that the dialog has been dealt with, so its own alert, confirm or prompt
// window does not appear.
gboolean suppress_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) { return TRUE; }
// TRUE marks the failed load as handled, which stops WebKit from replacing the page with its
// built-in error page.
gboolean suppress_error_page(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) {
  return TRUE;
}

// Editable fields keep a plain edit menu; everything else gets none.
gboolean filter_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                             WebKitHitTestResult* hit, gpointer) {
  // For this signal TRUE means "show no menu".
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  // Removing an item changes the menu's own list, so the loop walks a shallow copy. Walking the
  // original would step through links that the removal has just freed.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* i = items; i != nullptr; i = i->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(i->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: break;
      // Separators and custom items land here too, because their action is none of the four above.
      default: webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  // A menu left with no items is suppressed; otherwise FALSE lets WebKit show what remains.
  return webkit_context_menu_get_n_items(menu) == 0;
}

class PreventDefaultPlugin : public Plugin {
 public:
  explicit PreventDefaultPlugin(PreventDefaultConfig config) : config_(std::move(config)) {}
  std::string_view name() const override { return "prevent-default"; }
  std::string page_script() const override { return build_prevent_default_script(config_); }
  bool handle(PluginCall&) override { return false; }

  void on_webview_created(Host& host) override {
    WebKitWebView* view = host.view();
    if (view == nullptr) return;
    const WebviewSettingsOverrides& o = config_.overrides;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Comparing an optional with false holds just when it is set and false. An unset override
    // connects no handler and leaves WebKit's behaviour alone.
    if (o.builtin_error_page == false) {
      g_signal_connect(view, "load-failed", G_CALLBACK(suppress_error_page), nullptr);
    }
    if (o.default_context_menus == false) {
      g_signal_connect(view, "context-menu", G_CALLBACK(filter_context_menu), nullptr);
    }
    if (o.default_script_dialogs == false) {
      g_signal_connect(view, "script-dialog", G_CALLBACK(suppress_script_dialog), nullptr);
    }
    // Here a set value is applied whether it is true or false; unset leaves the setting as it was.
    if (o.dev_tools) webkit_settings_set_enable_developer_extras(settings, *o.dev_tools);
    if (o.script) webkit_settings_set_enable_javascript(settings, *o.script);
  }

 private:
  PreventDefaultConfig config_;
};

}  // namespace

std::unique_ptr<Plugin> make_prevent_default_plugin() {
  return std::make_unique<PreventDefaultPlugin>(program_prevent_default_config());
}

}  // namespace kelu::shell
