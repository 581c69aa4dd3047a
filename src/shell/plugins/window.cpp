// The main window: closing it, and the read-only queries the interface may make.

#include <future>
#include <memory>

#include "shell/host.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {
namespace {

// A missing monitor becomes JSON null. GDK reports geometry in logical pixels, so sizes and
// positions are multiplied by the scale: 1920 by 1080 at scale 2 is reported as 3840 by 2160.
nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model != nullptr ? model : nullptr},
          {"size", {{"width", r.width * scale}, {"height", r.height * scale}}},
          {"position", {{"x", r.x * scale}, {"y", r.y * scale}}},
          {"scaleFactor", scale}};
}

// Runs a query on the main thread and answers with its value.
nlohmann::json query(GtkWindow* window, const std::string& cmd) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  // The GdkWindow does not exist until the widget is realised. Until then the state is 0, so the
  // minimised and fullscreen queries answer false.
  const GdkWindowState state = gdk != nullptr ? gdk_window_get_state(gdk) : GdkWindowState(0);
  if (cmd == "title") return gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
  if (cmd == "scale_factor") return scale;
  if (cmd == "inner_size" || cmd == "outer_size") {
    // The inner size comes from GTK and the outer size from the frame extents, which include the
    // window manager's decorations. Without a GdkWindow the outer size stays 0 by 0. Both are
    // scaled: 800 by 600 at scale 2 gives 1600 by 1200.
    int w = 0, h = 0;
    if (cmd == "inner_size") {
      gtk_window_get_size(window, &w, &h);
    } else if (gdk != nullptr) {
      GdkRectangle r;
      gdk_window_get_frame_extents(gdk, &r);
      w = r.width;
      h = r.height;
    }
    return {{"width", w * scale}, {"height", h * scale}};
  }
  if (cmd == "inner_position" || cmd == "outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    return {{"x", x * scale}, {"y", y * scale}};
  }
  // A gboolean is an int. Comparing it with TRUE here and below makes the JSON value true or false
  // instead of 1 or 0.
  if (cmd == "is_maximized") return gtk_window_is_maximized(window) == TRUE;
  if (cmd == "is_minimized") return (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (cmd == "is_fullscreen") return (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (cmd == "is_focused") return gtk_window_is_active(window) == TRUE;
  if (cmd == "is_decorated") return gtk_window_get_decorated(window) == TRUE;
  if (cmd == "is_resizable") return gtk_window_get_resizable(window) == TRUE;
  if (cmd == "is_visible") return gtk_widget_get_visible(widget) == TRUE;
  // These answers are fixed and do not consult the window.
  if (cmd == "is_closable" || cmd == "is_maximizable" || cmd == "is_minimizable" ||
      cmd == "is_enabled") {
    return true;
  }
  if (cmd == "is_always_on_top") return false;
  if (cmd == "get_all_windows") return nlohmann::json::array({"main"});
  if (cmd == "theme") {
    // The theme is GTK's preference for a dark variant, not the colours that the page draws.
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
  }
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (cmd == "current_monitor") {
    // Null is a real answer here: the window is on no known monitor or is not realised yet.
    return gdk != nullptr ? monitor_json(gdk_display_get_monitor_at_window(display, gdk)) : nullptr;
  }
  if (cmd == "primary_monitor") return monitor_json(gdk_display_get_primary_monitor(display));
  if (cmd == "available_monitors") {
    // Starting from an explicit array makes the answer an empty list, not null, when there are no
    // monitors.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return list;
  }
  if (cmd == "cursor_position") {
    int x = 0, y = 0;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    // Without a seat or a realised window the answer stays 0, 0.
    if (seat != nullptr && gdk != nullptr) {
      gdk_window_get_device_position(gdk, gdk_seat_get_pointer(seat), &x, &y, nullptr);
    }
    return {{"x", x * scale}, {"y", y * scale}};
  }
  // The discarded type marks an unknown command. Null could not serve, because the monitor queries
  // return it as a valid answer.
  return nlohmann::json::value_t::discarded;
}

// GTK may be used on the main thread only, while handle runs on a worker, so each access to the
// window is wrapped in a task for run_on_main. The tasks keep a plain pointer to the host, which
// must outlive them.
class WindowPlugin : public Plugin {
 public:
  std::string_view name() const override { return "window"; }

  bool handle(PluginCall& call) override {
    Host* host = &call.host;
    const std::string cmd = call.command;
    if (cmd == "close") {
      Host::run_on_main([host] { host->destroy_main_window(); });
      // Nothing is carried back from the task, so this success does not report whether a window
      // was really closed.
      call.respond(core::Reply::success());
      return true;
    }
    if (cmd == "internal_toggle_maximize") {
      Host::run_on_main([host] {
        // The window is tested inside the task, on the thread that uses it, since it may be gone
        // by the time the task runs. The page still gets success in that case.
        if (host->window() == nullptr) return;
        if (gtk_window_is_maximized(host->window())) {
          gtk_window_unmaximize(host->window());
        } else {
          gtk_window_maximize(host->window());
        }
      });
      call.respond(core::Reply::success());
      return true;
    }
    // Shared, so that a query dropped at shut-down breaks the promise instead of leaving this
    // worker waiting.
    auto promise = std::make_shared<std::promise<nlohmann::json>>();
    auto result = promise->get_future();
    // The command and the promise are captured by value, so the task does not depend on the
    // worker's stack. A missing window yields the same marker as an unknown command.
    Host::run_on_main([host, cmd, promise] {
      promise->set_value(host->window() != nullptr
                             ? query(host->window(), cmd)
                             : nlohmann::json(nlohmann::json::value_t::discarded));
    });
    nlohmann::json value = result.get();  // std::future_error when dropped: the bridge answers it
    // False leaves the command unanswered by this plug-in. A null value is not discarded and is
    // sent as a normal reply.
    if (value.is_discarded()) return false;
    call.respond(core::Reply::success(std::move(value)));
    return true;
  }
};

// Answers without touching the web view: the list holds one fixed entry, labelled "main" in the
// window "main".
class WebviewPlugin : public Plugin {
 public:
  std::string_view name() const override { return "webview"; }
  bool handle(PluginCall& call) override {
    if (call.command == "get_all_webviews") {
      call.respond(core::Reply::success(
          nlohmann::json::array({{{"label", "main"}, {"windowLabel", "main"}}})));
      return true;
    }
    if (call.command == "internal_toggle_devtools") {
      call.respond(core::Reply::success());  // developer tools stay off
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }
std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

}  // namespace kelu::shell
