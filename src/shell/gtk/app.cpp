// GTK 3 + WebKitGTK backend of the shell: the window "main", its web view, the kelu:// asset
// scheme, the IPC message handler and the navigation rules.

#include <gtk/gtk.h>
#include <sodium.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "app/credential_commands.hpp"
#include "app/setup.hpp"
#include "app/start_requests.hpp"
#include "core/build_settings.hpp"
#include "core/channel.hpp"
#include "core/json_text.hpp"
#include "core/reply.hpp"
#include "core/reply_bodies.hpp"
#include "core/task_pool.hpp"
#include "core/utf8.hpp"
#include "http/commands.hpp"
#include "http/engine.hpp"
#include "platform/folders.hpp"
#include "platform/opener.hpp"
#include "platform/termination.hpp"
#include "shell/app_main.hpp"
#include "shell/bridge.hpp"
#include "shell/embedded.hpp"
#include "shell/gtk/drops.hpp"
#include "shell/host.hpp"
#include "shell/plugin.hpp"
#include "shell/termination.hpp"

namespace kelu::shell {
namespace {

constexpr const char* scheme = "kelu";
constexpr const char* origin_prefix = "kelu://localhost/";

struct Shell {
  AppContext context;
  std::unique_ptr<Host> host;
  PluginList plugins;
  std::unique_ptr<Bridge> bridge;
  std::string token;
  bool automation = false;
  WebKitWebContext* web_context = nullptr;
};

Shell* the_shell = nullptr;

bool is_own_origin(const char* uri) {
  return uri != nullptr && std::strncmp(uri, origin_prefix, std::strlen(origin_prefix)) == 0;
}

bool external_scheme(const std::string& uri) {
  for (const char* p : {"http://", "https://", "mailto:", "tel:"}) {
    if (g_ascii_strncasecmp(uri.c_str(), p, std::strlen(p)) == 0) return true;
  }
  return false;
}

// --- assets ---------------------------------------------------------------------------------

void finish_with_bytes(WebKitURISchemeRequest* request, std::string data, const char* content_type,
                       const char* cache_control) {
  auto* bytes = new std::string(std::move(data));
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(
      bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {});
  g_object_set_data_full(G_OBJECT(stream), "kelu-bytes", bytes,
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  webkit_uri_scheme_response_set_content_type(response, content_type);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Cache-Control", cache_control);
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// A large reply body held by the engine's command: read once, by the page that got its token.
// WebKit pulls it from the stream in pieces, so the page receives it as many small tasks.
void serve_reply_body(WebKitURISchemeRequest* request, const char* token) {
  auto body = core::reply_bodies().take(token);
  if (!body) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such reply body");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  finish_with_bytes(request, std::move(*body), "text/plain; charset=utf-8", "no-store");
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_own_origin(uri) && std::strcmp(uri, "kelu://localhost") != 0) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && std::strncmp(path, core::reply_body_path_prefix,
                                      std::strlen(core::reply_body_path_prefix)) == 0) {
    serve_reply_body(request, path + std::strlen(core::reply_body_path_prefix));
    return;
  }
  auto asset = the_shell->context.assets->serve(path != nullptr ? path : "/");
  if (!asset) {
    g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  finish_with_bytes(request, std::move(asset->bytes), asset->content_type.c_str(), "no-cache");
}

// --- IPC --------------------------------------------------------------------------------------

// Held bodies the page reads block by block over the bridge ("read_reply_body"). Through the
// asset scheme WebKit pulls a body in 8 KB reads on this loop and paints no frame until the last
// one; blocks asked for by the page leave it free to paint between them. Main thread only.
struct OpenReply {
  std::string token;
  std::string body;
  std::size_t at = 0;
  std::chrono::steady_clock::time_point used;
};
std::deque<OpenReply> open_replies;
constexpr std::size_t reply_block_bytes = std::size_t{4} * 1024 * 1024;

// The next block of the body as text (empty at the end), or null with an error text.
JSCValue* next_reply_block(JSCContext* js, const nlohmann::json& args, std::string& error) {
  const auto token_member = args.find("token");
  if (token_member == args.end() || !token_member->is_string()) {
    error = "no such reply body";
    return nullptr;
  }
  const std::string token = token_member->get<std::string>();
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(open_replies, [&](const OpenReply& r) {
    return now - r.used > core::ReplyBodies::unread_lifetime;
  });
  auto it = std::find_if(open_replies.begin(), open_replies.end(),
                         [&](const OpenReply& r) { return r.token == token; });
  const auto close = args.find("close");
  if (close != args.end() && close->is_boolean() && close->get<bool>()) {
    if (it != open_replies.end())
      open_replies.erase(it);
    else
      core::reply_bodies().take(token);
    return jsc_value_new_null(js);
  }
  if (it == open_replies.end()) {
    auto body = core::reply_bodies().take(token);
    if (!body) {
      error = "no such reply body";
      return nullptr;
    }
    while (open_replies.size() >= core::ReplyBodies::max_held) open_replies.pop_front();
    open_replies.push_back({token, std::move(*body), 0, now});
    it = std::prev(open_replies.end());
  }
  it->used = now;
  // Whole characters only (the body is UTF-8), so each block is a text of its own.
  std::size_t n = std::min(reply_block_bytes, it->body.size() - it->at);
  while (n > 0 && it->at + n < it->body.size() &&
         (static_cast<unsigned char>(it->body[it->at + n]) & 0xC0) == 0x80)
    --n;
  g_autoptr(GBytes) bytes = g_bytes_new(it->body.data() + it->at, n);
  it->at += n;
  if (n == 0) open_replies.erase(it);
  return jsc_value_new_string_from_bytes(js, bytes);
}

// A string value made straight from UTF-8 bytes (ill-formed sequences repaired as the JSON
// writer does).
JSCValue* js_string(JSCContext* js, const std::string& utf8) {
  std::string repaired;
  const std::string* text = &utf8;
  if (!core::is_valid_utf8(utf8)) {
    repaired = core::to_valid_utf8(utf8);
    text = &repaired;
  }
  g_autoptr(GBytes) bytes = g_bytes_new_static(text->data(), text->size());
  return jsc_value_new_string_from_bytes(js, bytes);
}

// A success answer as the page receives it: [json text, path, string, path, string, ...]. The
// web view's own transport of object values keeps no member order, so the page parses the text
// itself; long strings travel beside it, to be put in at their paths (an array of keys), where
// the JSON route would escape them and parse them back.
JSCValue* reply_value(JSCContext* js, const std::string& json,
                      const std::vector<core::AttachedString>& attached) {
  JSCValue* out = jsc_value_new_array(js, G_TYPE_NONE);
  guint at = 0;
  g_autoptr(JSCValue) text = js_string(js, json);
  jsc_value_object_set_property_at_index(out, at++, text);
  for (const core::AttachedString& a : attached) {
    std::vector<const char*> steps;
    steps.reserve(a.path.size() + 1);
    for (const std::string& step : a.path) steps.push_back(step.c_str());
    steps.push_back(nullptr);
    g_autoptr(JSCValue) path = jsc_value_new_array_from_strv(js, steps.data());
    g_autoptr(JSCValue) value = js_string(js, a.value);
    jsc_value_object_set_property_at_index(out, at++, path);
    jsc_value_object_set_property_at_index(out, at++, value);
  }
  return out;
}

gboolean on_ipc_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer) {
  Shell& shell = *the_shell;
  const bool trusted =
      shell.host->view() != nullptr && is_own_origin(webkit_web_view_get_uri(shell.host->view()));
  g_autofree gchar* text = jsc_value_to_json(value, 0);
  // Page strings may hold unpaired surrogates (written as \u escapes); they arrive as U+FFFD
  // instead of making the whole message unreadable.
  nlohmann::json message = nlohmann::json::parse(
      core::replace_lone_surrogate_escapes(text != nullptr ? text : "null"), nullptr, false);
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "invalid IPC message");
    return TRUE;
  }
  const std::string cmd = message["cmd"].get<std::string>();
  // Only our own main frame knows the token.
  const auto token = message.find("token");
  if (token == message.end() || !token->is_string() || token->get<std::string>() != shell.token) {
    const std::string refusal = CapabilityList::refusal_text(cmd);
    webkit_script_message_reply_return_error_message(reply, refusal.c_str());
    return TRUE;
  }
  const auto bytes = message.find("bytes");
  const bool bytes_payload = bytes != message.end() && bytes->is_boolean() && bytes->get<bool>();
  const auto args_member = message.find("args");
  core::Args args = bytes_payload ? core::Args::from_bytes()
                                  : core::Args::from_json(args_member != message.end()
                                                              ? *args_member
                                                              : nlohmann::json::object());

  if (cmd == "read_reply_body") {
    std::string error;
    g_autoptr(JSCValue) block = next_reply_block(
        jsc_value_get_context(value),
        args_member != message.end() && args_member->is_object() ? *args_member
                                                                 : nlohmann::json::object(),
        error);
    if (block != nullptr)
      webkit_script_message_reply_return_value(reply, block);
    else
      webkit_script_message_reply_return_error_message(reply, error.c_str());
    return TRUE;
  }

  webkit_script_message_reply_ref(reply);
  JSCContext* js = jsc_value_get_context(value);
  g_object_ref(js);
  auto answered = std::make_shared<std::atomic<bool>>(false);
  core::Responder respond = [reply, js, answered](core::Reply r) {
    if (answered->exchange(true)) return;
    std::string json;
    if (r.ok) json = r.text ? std::move(*r.text) : r.json_text();
    Host::run_on_main([reply, js, r = std::move(r), json = std::move(json)] {
      if (r.ok) {
        g_autoptr(JSCValue) v = reply_value(js, json, r.attached);
        webkit_script_message_reply_return_value(reply, v);
      } else {
        webkit_script_message_reply_return_error_message(reply, r.error.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  };
  dispatch_to_worker(*shell.bridge, cmd, std::move(args), trusted, std::move(respond));
  return TRUE;
}

// --- navigation -------------------------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(r);
    if (webkit_response_policy_decision_is_main_frame_main_resource(r) &&
        !is_own_origin(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw != nullptr ? raw : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_origin(uri.c_str())) {
    return FALSE;
  }
  // Frames of our own page may show inline documents.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (uri.rfind("about:", 0) == 0 || uri.rfind("blob:", 0) == 0 || uri.rfind("data:", 0) == 0)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  if (external_scheme(uri) && webkit_navigation_action_is_user_gesture(action)) {
    platform::open_url(uri);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (raw != nullptr && external_scheme(raw)) platform::open_url(raw);
  return nullptr;  // never a second web view
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // A new document has its own listeners.
  if (event == WEBKIT_LOAD_COMMITTED) the_shell->host->clear_listeners();
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  Host& host = *the_shell->host;
  if (host.has_listeners(close_requested_event)) {
    host.emit(close_requested_event, nullptr);
    return TRUE;  // the page decides, and closes through plugin:window|close
  }
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer) {
  the_shell->host->attach(nullptr, nullptr);
  gtk_main_quit();
}

// --- window ----------------------------------------------------------------------------------

void set_icon(GtkWindow* window) {
  auto asset = the_shell->context.assets->serve("/logo.png");
  if (!asset || asset->path != "/logo.png") return;
  g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(asset->bytes.data()),
                              asset->bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader);
    g_autoptr(GdkPixbuf) icon = gdk_pixbuf_scale_simple(full, 32, 32, GDK_INTERP_BILINEAR);
    gtk_window_set_icon(window, icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
}

// Without a GPU, WebKit's "GPU" painting runs on a software GL renderer: tiles are drawn through
// an emulated GPU whose textures and caches sit in the web process (about 90 MB for our window)
// and cost CPU besides. Painting on the CPU gives the same screen, compositing (blurred
// backdrops) included. WebKit's processes inherit the setting; a value the user set is kept.
void choose_painting() {
  if (g_getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING") != nullptr) return;
  g_autoptr(GDir) dri = g_dir_open("/dev/dri", 0, nullptr);
  if (dri != nullptr) {
    while (const char* name = g_dir_read_name(dri)) {
      if (g_str_has_prefix(name, "renderD")) return;
    }
  }
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

// Two choices for painting on the CPU.
// - A scroller of its own layer is tiled far past what shows (about 17 tiles for the sidebar
//   tree) and any change to its rows re-rasterises every tile into fresh buffers: after a pause
//   of a few hundred ms the allocator has handed that memory back, and the paint refaults
//   megabytes (40-60 ms of a key or a click). Scrolled with the page, a scroller repaints only
//   its visible part.
// - The compositor redraws the whole window through software GL for every frame, whatever
//   changed (a caret's blink cost as much as a full repaint, about 8 % of a core at three frames
//   a second); told what changed, it redraws only that (about 3 %).
void tune_cpu_painting(WebKitSettings* settings) {
  if (g_strcmp0(g_getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), "1") != 0) return;
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* f = webkit_feature_list_get(features, i);
    const char* id = webkit_feature_get_identifier(f);
    if (g_strcmp0(id, "AsyncOverflowScrolling") == 0)
      webkit_settings_set_feature_enabled(settings, f, FALSE);
    if (g_strcmp0(id, "UseDamagingInformationForCompositing") == 0)
      webkit_settings_set_feature_enabled(settings, f, TRUE);
  }
}

WebKitWebContext* make_web_context() {
  auto data = app::platform_app_data_resolver(the_shell->context.identifier)();
  std::filesystem::path base = data.value_or(
      platform::known_folder(platform::Folder::temp).value_or("/tmp") / "kelu-webkit");
  const std::string data_dir = (base / "webkit" / "data").string();
  const std::string cache_dir = (base / "webkit" / "cache").string();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(manager);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // One page from the executable, never navigated away from: the memory and back-forward
  // caches of a browser only hold memory here.
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(ctx, scheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  return ctx;
}

WebKitUserContentManager* make_content_manager() {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  auto add = [ucm](const std::string& source, WebKitUserContentInjectedFrames frames) {
    if (source.empty()) return;
    g_autoptr(WebKitUserScript) script = webkit_user_script_new(
        source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
  };
  // The bridge (with its token) only in the top frame; the plug-ins' shortcut and link scripts
  // in every frame, so a key pressed or a link clicked inside a frame is handled alike.
  add(bridge_page_script(the_shell->token), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  for (const auto& p : the_shell->plugins)
    add(p->page_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "ipc", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_message),
                   nullptr);
  return ucm;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kelu");
  webkit_application_info_set_version(info, 1, 0, 7);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer) -> WebKitWebView* {
                     return the_shell->host->view();
                   }),
                   nullptr);
}

void create_main_window() {
  Shell& shell = *the_shell;
  const WindowConfig& w = shell.context.main_window;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), w.width, w.height);
  gtk_window_set_resizable(GTK_WINDOW(window), w.resizable);
  gtk_widget_set_size_request(window, w.min_width, w.min_height);
  GdkGeometry geometry{};
  geometry.max_width = w.max_width;
  geometry.max_height = w.max_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MAX_SIZE);
  set_icon(GTK_WINDOW(window));

  g_autoptr(WebKitUserContentManager) ucm = make_content_manager();
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context, "user-content-manager",
                   ucm, "is-controlled-by-automation", shell.automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  tune_cpu_painting(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) {
                     the_shell->host->destroy_main_window();
                   }),
                   nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  install_file_drops(view, *shell.host);

  shell.host->attach(GTK_WINDOW(window), WEBKIT_WEB_VIEW(view));
  for (auto& p : shell.plugins) p->on_webview_created(*shell.host);
  core::set_channel_sink([](std::uint64_t id, const nlohmann::json& message) {
    the_shell->host->deliver(id, message);
  });

  const std::string url = std::string(origin_prefix) + w.url;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  gtk_widget_show_all(window);
}

}  // namespace

void setup_app(Host& host) {
  app::setup_store_paths(app::platform_app_data_resolver(host.context().identifier),
                         platform::known_folder(platform::Folder::temp).value_or("/tmp"));
  if (GtkWindow* window = host.window()) {
    const WindowConfig& w = host.context().main_window;
    GdkGeometry geometry{};
    geometry.min_width = 1280;
    geometry.min_height = 800;
    geometry.max_width = w.max_width;
    geometry.max_height = w.max_height;
    gtk_window_set_geometry_hints(
        window, nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
}

int run(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  // First: the signal mask and the environment before any thread starts.
  platform::hold_termination_requests();
  choose_painting();
  app::start_credential_reads();
  auto shell = std::make_unique<Shell>();
  shell->automation = automation;
  shell->plugins = registered_plugins();
  shell->context = build_context_on_thread([] { return build_app_context(embedded_context()); });
  // The start page and its first script and style sheet are decompressed off the main loop,
  // and its requests leave now, while WebKit is still starting.
  core::spawn_blocking([assets = shell->context.assets, page = shell->context.main_window.url] {
    assets->prepare(page);
  });
  if (auto folder = app::platform_app_data_resolver(shell->context.identifier)()) {
    app::start_early_requests({*folder / app::start_requests_file_name,
                               core::build_settings().api_base_url, app::stored_member_session,
                               http::send_http_request});
  }
  for (auto& p : builtin_plugins()) shell->plugins.push_back(std::move(p));

  int gtk_argc = 1;
  char** gtk_argv = argv;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return fatal_exit_status;
  }
  if (sodium_init() < 0) {
    std::fprintf(stderr, "error while running the application: no random source\n");
    return fatal_exit_status;
  }
  unsigned char raw[24];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  shell->token = hex;

  shell->host = std::make_unique<Host>(shell->context);
  shell->bridge = std::make_unique<Bridge>(*shell->host, shell->plugins);
  the_shell = shell.get();
  g_set_prgname("kelu");
  shell->web_context = make_web_context();
  if (automation) {
    webkit_web_context_set_automation_allowed(shell->web_context, TRUE);
    g_signal_connect(shell->web_context, "automation-started", G_CALLBACK(on_automation_started),
                     nullptr);
  }
  create_main_window();
  setup_app(*shell->host);
  end_on_termination_request(*shell->host);
  gtk_main();
  const int code = shell->host->exit_code();
  // Shut-down, before static objects go: answers from here on are dropped, the engine ends
  // its transfers and joins, then the task pools drop what is queued and join.
  Host::main_loop_ended();
  core::set_channel_sink(nullptr);
  http::stop_engine();
  core::stop_task_pools();
  // Leave the shell to the process end: dropped answers may still hold references into it.
  (void)shell.release();
  return code;
}

}  // namespace kelu::shell
