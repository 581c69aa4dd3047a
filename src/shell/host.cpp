/*
 * Carries work from any thread to the GTK main loop and, on top of that queue, sends messages and
 * events to the page. An event goes from `emit`, which copies the listener ids under their lock,
 * to `deliver`, which builds one script per id and posts it through `run_on_main`. Each posted
 * function sits in a GLib source that a process-wide set also references, until `run_once` takes
 * it out or `main_loop_ended` drops it.
 */
#include "shell/host.hpp"

#include <memory>
#include <mutex>
#include <set>

#include "platform/folders.hpp"

namespace kelu::shell {
namespace {

// The sources posted and not run yet, so that the shut-down can drop them (and with them what
// their functions hold). Never destroyed: workers may post during static destruction.
struct Pending {
  std::mutex mutex;
  bool ended = false;
  // Each pointer in the set stands for one reference, released by whoever takes it out.
  std::set<GSource*> sources;
};
Pending& pending() {
  static auto* p = new Pending();
  return *p;
}

// Leaves the lock before calling the function, because that function may itself call
// `run_on_main`, which takes the same non-recursive mutex.
gboolean run_once(gpointer data) {
  {
    std::lock_guard lock(pending().mutex);
    GSource* self = g_main_current_source();
    // A zero count means `main_loop_ended` has already taken the set and will release this
    // reference itself.
    if (pending().sources.erase(self) != 0) g_source_unref(self);
  }
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void Host::run_on_main(std::function<void()> fn) {
  Pending& p = pending();
  // Held to the end, so the shut-down cannot slip in between the test of `ended` and the
  // insertion.
  std::lock_guard lock(p.mutex);
  if (p.ended) return;  // `fn` goes with this frame, on this thread
  // An idle source rather than g_main_context_invoke: with no loop running, invoke would
  // acquire the free default context and call `fn` right here, on the calling thread.
  GSource* source = g_idle_source_new();
  // Idle sources start at a lower priority, which would keep this work waiting behind other
  // events.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, new std::function<void()>(std::move(fn)), free_function);
  p.sources.insert(source);  // keeps the reference
  g_source_attach(source, nullptr);
}

void Host::main_loop_ended() {
  std::set<GSource*> left;
  {
    std::lock_guard lock(pending().mutex);
    pending().ended = true;
    // Swapped out so that the functions are freed without the lock: a destructor among what they
    // hold could post again and deadlock.
    left.swap(pending().sources);
  }
  for (GSource* source : left) {
    g_source_destroy(source);  // frees its function without running it
    g_source_unref(source);
  }
}

ScopeVariableResolver Host::scope_resolver() const {
  std::string identifier = context_.identifier;
  return [identifier](std::string_view variable) -> std::optional<std::filesystem::path> {
    using platform::Folder;
    if (variable == "HOME") return platform::known_folder(Folder::home);
    if (variable == "DOWNLOAD") return platform::known_folder(Folder::downloads);
    if (variable == "DOCUMENT") return platform::known_folder(Folder::documents);
    if (variable == "DESKTOP") return platform::known_folder(Folder::desktop);
    if (variable == "TEMP") return platform::known_folder(Folder::temp);
    if (variable == "APPDATA") return platform::known_folder(Folder::roaming_app_data);
    if (variable == "LOCALAPPDATA") return platform::known_folder(Folder::local_app_data);
    return std::nullopt;
  };
}

void Host::deliver(std::uint64_t callback, const nlohmann::json& payload) {
  // Callback 7 with payload {"a":1} ends in `__deliver(7,{"a":1});`. The leading test makes the
  // script do nothing on a page without the bridge, and `replace` turns invalid UTF-8 into U+FFFD
  // where `dump` would otherwise throw.
  std::string script =
      "window.__KELU__&&window.__KELU__.__deliver(" + std::to_string(callback) + "," +
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  run_on_main([this, script = std::move(script)] {
    if (view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

void Host::emit(const std::string& event, const nlohmann::json& payload) {
  std::set<std::uint64_t> targets;
  {
    std::lock_guard lock(listeners_mutex_);
    auto it = listeners_.find(event);
    if (it != listeners_.end()) targets = it->second;
  }
  for (std::uint64_t id : targets) {
    deliver(id, {{"event", event}, {"id", id}, {"payload", payload}});
  }
}

void Host::add_listener(const std::string& event, std::uint64_t callback) {
  std::lock_guard lock(listeners_mutex_);
  listeners_[event].insert(callback);
}

void Host::remove_listener(const std::string& event, std::uint64_t callback) {
  std::lock_guard lock(listeners_mutex_);
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(callback);
  // Dropping the empty set keeps names without listeners from piling up in the map.
  if (it->second.empty()) listeners_.erase(it);
}

bool Host::has_listeners(const std::string& event) const {
  std::lock_guard lock(listeners_mutex_);
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

void Host::clear_listeners() {
  std::lock_guard lock(listeners_mutex_);
  listeners_.clear();
}

void Host::destroy_main_window() {
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
}

void Host::quit(int code) {
  // Stored before the quit is posted, so the code is in place when `gtk_main` returns.
  exit_code_.store(code);
  run_on_main([] { gtk_main_quit(); });
}

}  // namespace kelu::shell
