#include "response_display/commands.hpp"

#include <exception>
#include <filesystem>

#include "core/store_paths.hpp"
#include "response_display/records.hpp"
#include "response_display/store.hpp"

namespace kelu::response_display {

namespace {

constexpr const char* path_unset_text = "Response display store path not initialized";
constexpr const char* lock_poisoned_text = "Response display store lock poisoned";
constexpr std::string_view set_command = "set_response_display_cmd";

// One load-change-save under the store lock. A failure that escapes `change` leaves the lock
// poisoned (the guard sees the unwinding) and is answered with its text.
template <class Change>
std::optional<std::string> change_store(Change&& change) {
  const std::optional<std::filesystem::path> path = core::response_display_store_path().get();
  if (!path) return path_unset_text;
  try {
    core::PoisonableMutex::Guard guard = response_display_store_lock().lock();
    if (guard.poisoned()) return lock_poisoned_text;
    DisplayStore store = load_display_store(*path);
    if (change(store)) save_display_store(*path, store);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

// A read under the store lock; `fallback` when the path is unset, the lock poisoned, or the
// read fails.
template <class Read>
std::string read_store(Read&& read, std::string fallback) {
  const std::optional<std::filesystem::path> path = core::response_display_store_path().get();
  if (!path) return fallback;
  try {
    core::PoisonableMutex::Guard guard = response_display_store_lock().lock();
    if (guard.poisoned()) return fallback;
    return read(load_display_store(*path));
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

core::Reply set_response_display_cmd(const core::Args& args) {
  std::string key;
  ResponseDisplayEntry entry;
  try {
    key = core::required_string(args, set_command, "key");
    const nlohmann::json* value = core::find_arg(args, set_command, "entry");
    if (value == nullptr) {
      throw core::ArgError(core::invalid_args_text(
          set_command, "entry", "command set_response_display_cmd missing required key entry"));
    }
    DecodeResult<ResponseDisplayEntry> decoded = response_display_entry_from_json(*value);
    if (!decoded)
      throw core::ArgError(core::invalid_args_text(set_command, "entry", decoded.error()));
    entry = std::move(decoded.value());
  } catch (const core::ArgError& e) {
    return core::Reply::failure(e.what());
  }
  const std::optional<std::string> error = change_store([&](DisplayStore& store) {
    apply_set(store, key, std::move(entry));
    return true;
  });
  return error ? core::Reply::failure(*error) : core::Reply::success();
}

std::string get_response_display_cmd(const std::string& key) {
  return read_store(
      [&](const DisplayStore& store) -> std::string {
        const auto it = store.entries.find(key);
        if (it == store.entries.end()) return "null";
        std::string out;
        write_response_display_entry_json(it->second, out);
        return out;
      },
      "null");
}

std::optional<std::string> touch_response_display_cmd(const std::string& key) {
  return change_store([&](DisplayStore& store) {
    // Only a stored key moves; otherwise the file is not even rewritten.
    if (!store.entries.contains(key)) return false;
    touch_display_key(store.order, key);
    return true;
  });
}

std::optional<std::string> clear_response_display_cmd(const std::string& key) {
  return change_store([&](DisplayStore& store) {
    remove_display_key(store.order, key);
    store.entries.erase(key);
    return true;  // saved even when the key was nowhere: a new day then replaces the old file
  });
}

std::string load_response_display_store_cmd() {
  return read_store(
      [](DisplayStore store) {
        return display_store_snapshot_to_json(
            DisplayStoreSnapshot{std::move(store.order), std::move(store.entries)});
      },
      display_store_snapshot_to_json({}));
}

}  // namespace kelu::response_display
