/*
 * Loads, changes and saves the display store file, which counts only on the local day it was
 * written for. A command loads a store, changes it through the helpers here and saves it, holding
 * the store lock throughout because these functions do not take it themselves. Keys in the order
 * list and in the entry map are changed together.
 */
#include "response_display/store.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include "core/json_text.hpp"
#include "platform/files.hpp"

namespace kelu::response_display {

namespace {

std::mutex clock_mutex;
StoreClock& store_clock() {
  static StoreClock clock;
  return clock;
}

DisplayStore fresh_store() {
  DisplayStore store;
  store.day = today_local_date();
  return store;
}

}  // namespace

std::string local_date(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  ::tzset();  // follow the zone as it is defined now, not as it was at the first call
  std::tm tm{};
  // A time that cannot be converted gives an empty date.
  if (::localtime_r(&t, &tm) == nullptr) return {};
  char buf[32];
  // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give 2024-01-05.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string today_local_date() {
  StoreClock clock;
  {
    // The clock is copied under the mutex and called after its release, so a clock function may
    // itself install another one without deadlock.
    std::lock_guard<std::mutex> lock(clock_mutex);
    clock = store_clock();
  }
  return local_date(clock ? clock() : std::chrono::system_clock::now());
}

void set_store_clock_for_test(StoreClock clock) {
  std::lock_guard<std::mutex> lock(clock_mutex);
  store_clock() = std::move(clock);
}

DisplayStore load_display_store(const std::filesystem::path& path) {
  std::optional<std::string> text = platform::read_whole_file(path);
  if (!text || !core::is_valid_utf8(*text)) return fresh_store();
  std::optional<DisplayStore> store = parse_display_store(*text);
  if (!store) return fresh_store();
  // Compare with today only now, so that a load that straddles midnight still answers for one day.
  if (store->day != today_local_date()) return fresh_store();
  return std::move(*store);
}

void save_display_store(const std::filesystem::path& path, const DisplayStore& store) {
  (void)platform::create_parent_folders(path);
  const std::string text = display_store_to_json(store);
  (void)platform::write_whole_file(path, text);
}

// Removes every occurrence. The key must not view a text inside the list, since erasing moves
// those texts.
void remove_display_key(std::vector<std::string>& order, std::string_view key) {
  std::erase_if(order, [key](const std::string& k) { return k == key; });
}

void touch_display_key(std::vector<std::string>& order, std::string_view key) {
  remove_display_key(order, key);
  order.emplace_back(key);
}

// A failed request alone does not count.
bool is_worth_keeping(const ResponseDisplayEntry& entry) {
  return entry.response.has_value() || entry.errorMessage.has_value() || entry.cancelled;
}

void cut_stored_body(ResponseDisplayEntry& entry) {
  if (!entry.response) return;
  std::string& body = entry.response->body;
  if (body.size() <= responseDisplayMaxBodyBytes) return;
  // If a three-byte character starts at offset 47999, the cut falls before it, and the suffix
  // brings the body to 48027 bytes.
  body.resize(core::utf8_prefix_length(body, responseDisplayMaxBodyBytes));
  body.append(storedBodyTruncationSuffix);
}

void apply_set(DisplayStore& store, const std::string& key, ResponseDisplayEntry entry) {
  if (!is_worth_keeping(entry)) {
    remove_display_key(store.order, key);
    store.entries.erase(key);
    return;
  }
  cut_stored_body(entry);
  touch_display_key(store.order, key);
  store.entries.insert_or_assign(key, std::move(entry));
  // A loop rather than a single step, so a loaded file with more than 50 keys shrinks as well. The
  // new key is last and therefore survives.
  while (store.order.size() > responseDisplayMaxEntries) {
    // Copied because erasing the front element destroys the text that is still needed for the map.
    const std::string oldest = store.order.front();
    store.order.erase(store.order.begin());
    store.entries.erase(oldest);
  }
}

core::PoisonableMutex& response_display_store_lock() {
  static core::PoisonableMutex lock;
  return lock;
}

}  // namespace kelu::response_display
