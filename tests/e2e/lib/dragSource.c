/* A tiny X drag source for the end-to-end tests: a window at the given position whose button
 * offers the given files as a text/uri-list, the way a file manager does. Prints "ready" once
 * shown and "dropped" when the drag has ended with a drop. */
#include <gtk/gtk.h>
#include <stdlib.h>

static gchar** uris;

static void on_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* data, guint info, guint time,
                   gpointer u) {
  (void)w;
  (void)c;
  (void)info;
  (void)time;
  (void)u;
  gtk_selection_data_set_uris(data, uris);
}

static void on_end(GtkWidget* w, GdkDragContext* c, gpointer u) {
  (void)w;
  (void)c;
  (void)u;
  g_print("drag-end\n");
}

static void on_begin(GtkWidget *w, GdkDragContext *c, gpointer u) {
  (void)w;
  (void)c;
  (void)u;
  g_print("drag-begin\n");
}

static gboolean on_failed(GtkWidget *w, GdkDragContext *c, GtkDragResult result, gpointer u) {
  (void)w;
  (void)c;
  (void)u;
  g_print("drag-failed %d\n", (int)result);
  return FALSE;
}

static gboolean on_shown(gpointer u) {
  (void)u;
  g_print("ready\n");
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    g_printerr("usage: drag-source X Y FILE...\n");
    return 2;
  }
  uris = g_new0(gchar*, argc - 2);
  for (int i = 3; i < argc; i++) uris[i - 3] = g_filename_to_uri(argv[i], NULL, NULL);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "kelu-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(win), 160, 100);
  gtk_window_move(GTK_WINDOW(win), atoi(argv[1]), atoi(argv[2]));
  GtkWidget* button = gtk_button_new_with_label("drag");
  gtk_container_add(GTK_CONTAINER(win), button);
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(button);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(button, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(button, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(button, "drag-failed", G_CALLBACK(on_failed), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  g_timeout_add(200, on_shown, NULL);
  gtk_main();
  return 0;
}
