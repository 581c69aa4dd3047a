#pragma once
// The setup step's part that needs no window: fixing where the two store files live.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kelu::app {

inline constexpr const char* request_log_file_name = "request_logs.jsonl";
inline constexpr const char* display_store_file_name = "response_display.json";
inline constexpr const char* request_log_temp_name = "kelu-request_logs.jsonl";
inline constexpr const char* display_store_temp_name = "kelu-response_display.json";

// The application data folder (roaming data joined with the identifier), or nullopt.
using AppDataResolver = std::function<std::optional<std::filesystem::path>()>;

// Fills both path cells unless already filled. Each path asks the resolver on its own, so one
// may fall back to the temporary folder while the other does not. Creates nothing on disk.
void setup_store_paths(const AppDataResolver& resolve_app_data,
                       const std::filesystem::path& temp_folder);

// The resolver of this platform for the given identifier.
AppDataResolver platform_app_data_resolver(std::string identifier);

}  // namespace kelu::app
