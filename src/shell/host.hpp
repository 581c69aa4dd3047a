#pragma once
// What plug-ins and the bridge need of the running shell: the configuration, the main loop,
// the window and web view, and the page's event listeners.

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app_context.hpp"
#include "shell/capabilities.hpp"
#include "shell/file_drops.hpp"

namespace kelu::shell {

inline constexpr const char* close_requested_event = "kelu://close-requested";
// A close that cannot be refused (see shell/termination.hpp).
inline constexpr const char* exit_requested_event = "kelu://exit-requested";

class Host {
 public:
  explicit Host(const AppContext& context) : context_(context) {}

  const AppContext& context() const { return context_; }
  const CapabilityList& capabilities() const { return *context_.capabilities; }
  ScopeVariableResolver scope_resolver() const;

  // Thread-safe: runs `fn` on the GTK main loop, always later (never inside the call). Once the
  // main loop has ended `fn` is dropped, so nothing reaches GTK or WebKit from another thread.
  static void run_on_main(std::function<void()> fn);
  // Called when gtk_main has returned.
  static void main_loop_ended();

  // Thread-safe: host -> page messages.
  void deliver(std::uint64_t callback, const nlohmann::json& payload);
  void emit(const std::string& event, const nlohmann::json& payload);

  void add_listener(const std::string& event, std::uint64_t callback);
  void remove_listener(const std::string& event, std::uint64_t callback);
  bool has_listeners(const std::string& event) const;
  void clear_listeners();  // a new page load forgets the old page's listeners

  // Thread-safe: files dropped on the window during this run.
  DroppedFiles& dropped_files() { return dropped_files_; }
  const DroppedFiles& dropped_files() const { return dropped_files_; }
  // Thread-safe: files named in a save dialog during this run.
  SaveTargets& save_targets() { return save_targets_; }
  const SaveTargets& save_targets() const { return save_targets_; }

  // Main thread only.
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  void attach(GtkWindow* window, WebKitWebView* view) {
    window_ = window;
    view_ = view;
  }
  void destroy_main_window();
  // Ends the event loop; main() returns `code`.
  void quit(int code);
  int exit_code() const { return exit_code_.load(); }

 private:
  const AppContext& context_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  mutable std::mutex listeners_mutex_;
  std::map<std::string, std::set<std::uint64_t>> listeners_;
  std::atomic<int> exit_code_{0};
  DroppedFiles dropped_files_;
  SaveTargets save_targets_;
};

}  // namespace kelu::shell
