#pragma once
// The response display store on disk: what each tab's response panel shows, kept for the current
// local day. No copy lives in memory between commands: each command loads the file, changes it
// and saves it back while it holds `response_display_store_lock`.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/poisonable_mutex.hpp"
#include "response_display/records.hpp"

namespace kelu::response_display {

inline constexpr std::size_t responseDisplayMaxEntries = 50;
inline constexpr std::size_t responseDisplayMaxBodyBytes = 48000;
// A line feed, U+2026 and " [truncated for storage]": 28 bytes.
inline constexpr std::string_view storedBodyTruncationSuffix =
    "\n\xE2\x80\xA6 [truncated for storage]";
inline constexpr const char* displayDayFormat = "%Y-%m-%d";

// The local calendar date of `when` in the system's time zone as it is defined right now.
std::string local_date(std::chrono::system_clock::time_point when);
// The local date of the store clock's now; computed anew on every call.
std::string today_local_date();

// The clock behind `today_local_date`; tests install their own, an empty function restores the
// system clock.
using StoreClock = std::function<std::chrono::system_clock::time_point()>;
void set_store_clock_for_test(StoreClock clock);

// Never fails: a missing, unreadable, damaged or other day's file gives a fresh store of today.
// Never writes.
DisplayStore load_display_store(const std::filesystem::path& path);
// Creates missing folders and writes the whole store; every failure is swallowed.
void save_display_store(const std::filesystem::path& path, const DisplayStore& store);

void remove_display_key(std::vector<std::string>& order, std::string_view key);
void touch_display_key(std::vector<std::string>& order, std::string_view key);

// Whether the panel state is worth keeping: a response, an error message or the cancelled flag.
bool is_worth_keeping(const ResponseDisplayEntry& entry);
// Cuts a response body above the byte limit on a character boundary and marks the cut.
void cut_stored_body(ResponseDisplayEntry& entry);
// The change of the set command on a loaded store: store (cut, most recent, evict) or remove.
void apply_set(DisplayStore& store, const std::string& key, ResponseDisplayEntry entry);

// The one lock of every load-change-save of the file (tests poison it).
core::PoisonableMutex& response_display_store_lock();

}  // namespace kelu::response_display
