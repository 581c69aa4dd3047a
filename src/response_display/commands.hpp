#pragma once
// The response display store commands as the dispatcher calls them (arguments decoded,
// except for set, which decodes its own).

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::response_display {

core::Reply set_response_display_cmd(const core::Args& args);
// The reply text: the stored entry as the store writes it, or null.
std::string get_response_display_cmd(const std::string& key);
// Error text, or nullopt for success.
std::optional<std::string> touch_response_display_cmd(const std::string& key);
std::optional<std::string> clear_response_display_cmd(const std::string& key);
// The reply text: the snapshot {"order": [...], "entries": {...}} as its writer writes it.
std::string load_response_display_store_cmd();

}  // namespace kelu::response_display
