// The baseline of the app benchmark: the least a GTK + WebKitGTK program of our kind costs. One
// 1280 x 800 window, one web view with its own website data folders, an empty page served through
// a secure custom scheme, and nothing else. `--automation` lets WebDriver drive it like the app.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// An empty page that marks the end of its first painted frame the way the app marks its first
// screen (a task after the next frame's rendering): both start-ups end at a painted frame.
constexpr char empty_page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body><script>requestAnimationFrame(() => setTimeout(() => "
    "performance.mark('kelu-bare-painted'), 0));</script></body></html>";

WebKitWebView* the_view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && std::strcmp(path, "/") != 0 && std::strcmp(path, "/index.html") != 0) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gssize>(sizeof empty_page - 1);
  GInputStream* stream = g_memory_input_stream_new_from_data(empty_page, size, nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, "text/html");
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "text/html");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

WebKitWebView* give_view(WebKitAutomationSession*, gpointer) { return the_view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  // The benchmark's driver asks for the browser name the app gives.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kelu");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(give_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  int gtk_argc = 1;
  if (!gtk_init_check(&gtk_argc, &argv)) return 1;
  g_set_prgname("kelu-bare-window");

  const char* data = g_get_user_data_dir();
  const char* cache = g_get_user_cache_dir();
  const std::string data_dir = std::string(data) + "/kelu-bare-window/webkit/data";
  const std::string cache_dir = std::string(cache) + "/kelu-bare-window/webkit/cache";
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, "kelu", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "kelu");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kelu");
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "is-controlled-by-automation", automation, nullptr));
  g_signal_connect(the_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                     gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
  webkit_web_view_load_uri(the_view, "kelu://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
