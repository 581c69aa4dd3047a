#pragma once
// Makes the web view behave like an application window: a page script cancels the browser's
// default action for chosen key combinations, and a hook switches web-view settings off.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelu::shell {

namespace prevent_flags {
inline constexpr std::uint32_t find = 0x1;
inline constexpr std::uint32_t caret_browsing = 0x2;
inline constexpr std::uint32_t dev_tools = 0x4;
inline constexpr std::uint32_t downloads = 0x8;
inline constexpr std::uint32_t focus_move = 0x10;
inline constexpr std::uint32_t reload = 0x20;
inline constexpr std::uint32_t view_source = 0x40;
inline constexpr std::uint32_t open = 0x80;
inline constexpr std::uint32_t print = 0x100;
inline constexpr std::uint32_t context_menu = 0x200;
inline constexpr std::uint32_t all = 0x3ff;
}  // namespace prevent_flags

enum Modifier : std::uint8_t { alt = 1, ctrl = 2, meta = 4, shift = 8 };

struct BlockedInput {
  bool pointer = false;
  std::string key;  // or the pointer event name
  std::uint8_t modifiers = 0;

  std::string identifier() const;
};

// The thirteen optional web-view settings, in their fixed order.
struct WebviewSettingsOverrides {
  std::optional<bool> browser_accelerator_keys;
  std::optional<bool> builtin_error_page;
  std::optional<bool> default_context_menus;
  std::optional<bool> default_script_dialogs;
  std::optional<bool> dev_tools;
  std::optional<bool> general_autofill;
  std::optional<bool> host_objects;
  std::optional<bool> password_autosave;
  std::optional<bool> pinch_zoom;
  std::optional<bool> script;
  std::optional<bool> swipe_navigation;
  std::optional<bool> web_messages;
  std::optional<bool> zoom_control;
};

struct PreventDefaultConfig {
  std::uint32_t flags = prevent_flags::all;
  std::optional<std::string> origin;
  WebviewSettingsOverrides overrides;
};

PreventDefaultConfig prevent_default_builder();
// The program's own configuration: 0x1ec and four settings off.
PreventDefaultConfig program_prevent_default_config();

std::vector<BlockedInput> blocked_inputs(std::uint32_t flags);
std::string build_prevent_default_script(const PreventDefaultConfig& config);

}  // namespace kelu::shell
