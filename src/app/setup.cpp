/*
 * Chooses where the request log and the response display store live: the application data folder
 * when the resolver gives one, else the temporary folder under a different file name.
 */
#include "app/setup.hpp"

#include "core/store_paths.hpp"
#include "platform/folders.hpp"

namespace kelu::app {

void setup_store_paths(const AppDataResolver& resolve_app_data,
                       const std::filesystem::path& temp_folder) {
  if (auto folder = resolve_app_data()) {
    core::request_log_path().set(*folder / request_log_file_name);
  } else {
    core::request_log_path().set(temp_folder / request_log_temp_name);
  }
  if (auto folder = resolve_app_data()) {
    core::response_display_store_path().set(*folder / display_store_file_name);
  } else {
    core::response_display_store_path().set(temp_folder / display_store_temp_name);
  }
}

// The folder is looked up at each call of the returned function, not here, so a failed lookup
// shows up as nullopt in setup_store_paths.
AppDataResolver platform_app_data_resolver(std::string identifier) {
  return [identifier = std::move(identifier)]() -> std::optional<std::filesystem::path> {
    auto base = platform::known_folder(platform::Folder::roaming_app_data);
    if (!base) return std::nullopt;
    return *base / identifier;
  };
}

}  // namespace kelu::app
