// The desktop's default handlers: xdg-open for addresses and files, the file manager's D-Bus
// interface for revealing. Arguments go as an argv vector; nothing is parsed by a shell.

#include <gio/gio.h>

#include "platform/opener.hpp"
#include "platform/termination.hpp"

namespace kelu::platform {
namespace {

std::string spawn_opener(const std::string& target) {
  // A leading "-" would be read as an option by the handler.
  if (target.empty() || target[0] == '-') return "Refusing to open an address that starts with -";
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(target.c_str()), nullptr};
  g_autoptr(GError) error = nullptr;
  const gboolean ok = g_spawn_async(
      nullptr, argv, nullptr,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                               G_SPAWN_STDERR_TO_DEV_NULL),
      [](gpointer) { release_termination_requests(); }, nullptr, nullptr, &error);
  if (!ok) return error != nullptr ? error->message : "cannot start the system handler";
  return {};
}

std::string file_uri(const std::filesystem::path& path) {
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  return uri != nullptr ? std::string(uri) : std::string();
}

}  // namespace

std::string open_url(const std::string& url) { return spawn_opener(url); }

std::string open_path(const std::filesystem::path& path) {
  const std::string uri = file_uri(path);
  if (uri.empty()) return "Invalid path";
  return spawn_opener(uri);
}

std::string reveal_in_file_manager(const std::filesystem::path& path) {
  const std::string uri = file_uri(path);
  if (uri.empty()) return "Invalid path";
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus != nullptr) {
    const gchar* uris[] = {uri.c_str(), nullptr};
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply != nullptr) return {};
  }
  // No file manager on the bus: open the containing folder instead.
  return open_path(path.parent_path());
}

}  // namespace kelu::platform
