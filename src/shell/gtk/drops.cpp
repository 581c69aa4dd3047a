// Desktop file drops on the web view, reported to the page with their paths. WebKit keeps its
// own handling (a drop zone in the page still receives the files); these handlers only observe.

#include "shell/gtk/drops.hpp"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/file_drops.hpp"

namespace kelu::shell {
namespace {

struct DropState {
  Host* host = nullptr;
  bool inside = false;
  bool dropping = false;
  guint leave_timer = 0;
  int x = 0;
  int y = 0;
  // WebKit fetches the dragged data while the pointer moves and not again at the drop, so the
  // paths are kept from the motion until the drop (or the next drag).
  bool have_paths = false;
  std::vector<std::string> paths;
};

nlohmann::json position(const DropState& s) { return {{"x", s.x}, {"y", s.y}}; }

std::vector<std::string> paths_of(GtkSelectionData* selection) {
  const guchar* raw = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  std::string uri_list;
  if (raw != nullptr && length > 0) uri_list.assign(reinterpret_cast<const char*>(raw), length);
  return file_paths_from_uri_list(uri_list);
}

void forget_paths(DropState& s) {
  s.have_paths = false;
  s.paths.clear();
}

// The drop with its files: only now do they become readable.
void report_drop(DropState& s, const std::vector<std::string>& dropped) {
  s.dropping = false;
  s.inside = false;
  nlohmann::json paths = nlohmann::json::array();
  for (const std::string& path : dropped) {
    s.host->dropped_files().allow(path);
    paths.push_back(path);
  }
  forget_paths(s);
  s.host->emit(drag_drop_event, {{"paths", paths}, {"position", position(s)}});
}

void cancel_leave(DropState& s) {
  if (s.leave_timer != 0) g_source_remove(s.leave_timer);
  s.leave_timer = 0;
}

gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto& s = *static_cast<DropState*>(data);
  cancel_leave(s);
  const bool moved = x != s.x || y != s.y;
  s.x = x;
  s.y = y;
  if (!s.inside) {
    s.inside = true;
    forget_paths(s);
    s.host->emit(drag_enter_event, {{"paths", nlohmann::json::array()}, {"position", position(s)}});
  } else if (moved) {
    s.host->emit(drag_over_event, {{"position", position(s)}});
  }
  return FALSE;  // WebKit answers the motion itself
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto& s = *static_cast<DropState*>(data);
  // GTK sends a leave right before a drop: wait a moment to tell the two apart.
  cancel_leave(s);
  s.leave_timer = g_timeout_add(
      80,
      +[](gpointer d) -> gboolean {
        auto& st = *static_cast<DropState*>(d);
        st.leave_timer = 0;
        if (st.inside && !st.dropping) {
          st.inside = false;
          forget_paths(st);
          st.host->emit(drag_leave_event, nullptr);
        }
        return G_SOURCE_REMOVE;
      },
      &s);
}

gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
  auto& s = *static_cast<DropState*>(data);
  cancel_leave(s);
  s.dropping = true;
  s.x = x;
  s.y = y;
  if (s.have_paths) {
    const std::vector<std::string> dropped = s.paths;
    report_drop(s, dropped);
  }
  return FALSE;
}

void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint,
             gpointer data) {
  auto& s = *static_cast<DropState*>(data);
  if (!s.dropping) {  // asked for during the motion: kept for the drop
    s.paths = paths_of(selection);
    s.have_paths = true;
    return;
  }
  report_drop(s, paths_of(selection));
}

}  // namespace

void install_file_drops(GtkWidget* view, Host& host) {
  auto* state = new DropState();
  state->host = &host;
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
  g_object_set_data_full(
      G_OBJECT(view), "kelu-drop-state", state,
      +[](gpointer p) { delete static_cast<DropState*>(p); });
}

}  // namespace kelu::shell
