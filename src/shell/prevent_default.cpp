/*
 * Turns a set of flags into page JavaScript that cancels the browser's default action for chosen
 * keys and pointer events. The configuration's flags are expanded by blocked_inputs into single
 * combinations, and build_prevent_default_script writes one registration call for each into a
 * fixed template. The web-view overrides travel in the same configuration but play no part in the
 * script.
 */
#include "shell/prevent_default.hpp"

#include <algorithm>
#include <cctype>

namespace kelu::shell {
namespace {

BlockedInput key(std::string name, std::uint8_t mods = 0) { return {false, std::move(name), mods}; }

// The map leads from a lower-case key name to a set of modifier codes; ctrl with shift is 2 + 8 =
// 10. Lower case is needed because the browser reports "R" while shift is held. Codes must match
// exactly, so blocking ctrl+r does not block ctrl+shift+r. The registration calls stand last,
// since they need the map to exist, and a page of another origin returns before any listener is
// added.
const char* script_template = R"JS((function () {
  __ORIGIN__
  if (ORIGIN !== null && ORIGIN !== window.location.origin) return;
  var keys = new Map();
  function code(o) {
    return (o.altKey ? 1 : 0) + (o.ctrlKey ? 2 : 0) + (o.metaKey ? 4 : 0) + (o.shiftKey ? 8 : 0);
  }
  function onKey(name, mods) {
    var k = String(name).toLowerCase();
    if (!keys.has(k)) keys.set(k, new Set());
    keys.get(k).add(code(mods));
  }
  function onPointer(name) {
    window.addEventListener(name, function (e) { e.preventDefault(); });
  }
  window.addEventListener('keydown', function (e) {
    if (typeof e.key !== 'string') return;
    var set = keys.get(e.key.toLowerCase());
    if (set && set.has(code(e))) e.preventDefault();
  });
  __SCRIPT__
})();
)JS";

// Replaces the first occurrence only; a marker that is not found leaves the text unchanged.
void replace(std::string& s, const std::string& marker, const std::string& value) {
  auto at = s.find(marker);
  if (at != std::string::npos) s.replace(at, marker.size(), value);
}

}  // namespace

// Modifiers are written in a fixed order, so equal combinations get equal identifiers: "I" with
// shift and ctrl gives "keyboard:ctrl+shift+i". A pointer event keeps its name as it is and
// ignores modifiers.
std::string BlockedInput::identifier() const {
  if (pointer) return "pointer:" + key;
  std::string id = "keyboard:";
  if (modifiers & alt) id += "alt+";
  if (modifiers & ctrl) id += "ctrl+";
  if (modifiers & meta) id += "meta+";
  if (modifiers & shift) id += "shift+";
  std::string lower = key;
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return id + lower;
}

PreventDefaultConfig prevent_default_builder() { return PreventDefaultConfig{}; }

PreventDefaultConfig program_prevent_default_config() {
  PreventDefaultConfig c = prevent_default_builder();
  // Replaces the default of all flags. Find, caret browsing, focus moves and the context menu stay
  // out: 0x3ff less 0x213 is 0x1ec. Cancelling the context menu in the page would also take away
  // the edit menu that the web-view hook keeps for editable fields.
  c.flags = prevent_flags::dev_tools | prevent_flags::downloads | prevent_flags::reload |
            prevent_flags::view_source | prevent_flags::open | prevent_flags::print;
  c.overrides.builtin_error_page = false;
  c.overrides.default_context_menus = false;
  c.overrides.default_script_dialogs = false;
  c.overrides.dev_tools = false;
  return c;
}

// The result follows the order of the calls below. Zero gives an empty list, and bits without a
// call are ignored.
std::vector<BlockedInput> blocked_inputs(std::uint32_t flags) {
  std::vector<BlockedInput> out;
  auto add = [&](std::uint32_t flag, std::initializer_list<BlockedInput> inputs) {
    if (flags & flag) out.insert(out.end(), inputs.begin(), inputs.end());
  };
  add(prevent_flags::find, {key("F3"), key("f", ctrl), key("g", ctrl), key("g", ctrl | shift)});
  add(prevent_flags::caret_browsing, {key("F7")});
  add(prevent_flags::dev_tools, {key("i", ctrl | shift)});
  add(prevent_flags::downloads, {key("j", ctrl)});
  add(prevent_flags::focus_move, {key("Tab", shift)});
  // Each modifier variant is listed because the script compares modifiers exactly.
  add(prevent_flags::reload,
      {key("F5"), key("F5", ctrl), key("F5", shift), key("r", ctrl), key("r", ctrl | shift)});
  add(prevent_flags::view_source, {key("u", ctrl)});
  add(prevent_flags::open, {key("o", ctrl)});
  add(prevent_flags::print, {key("p", ctrl), key("p", ctrl | shift)});
  add(prevent_flags::context_menu, {BlockedInput{true, "contextmenu", 0}});
  return out;
}

std::string build_prevent_default_script(const PreventDefaultConfig& config) {
  std::string calls;
  for (const BlockedInput& input : blocked_inputs(config.flags)) {
    if (input.pointer) {
      calls += "onPointer('" + input.key + "');";
      continue;
    }
    std::string props;
    // Adds a comma only between entries, so ctrl with shift gives "ctrlKey:true,shiftKey:true". No
    // modifiers leave an empty object, which the script encodes as 0.
    auto prop = [&](std::uint8_t m, const char* name) {
      if (!(input.modifiers & m)) return;
      if (!props.empty()) props += ",";
      props += name;
      props += ":true";
    };
    prop(alt, "altKey");
    prop(ctrl, "ctrlKey");
    prop(meta, "metaKey");
    prop(shift, "shiftKey");
    calls += "onKey('" + input.key + "',{" + props + "});";
  }
  // The variable is declared in both cases because the template reads it at once; null lets the
  // script run on any origin.
  std::string origin_line =
      config.origin ? "var ORIGIN = '" + *config.origin + "';" : std::string("var ORIGIN = null;");
  std::string script = script_template;
  replace(script, "__ORIGIN__", origin_line);
  replace(script, "__SCRIPT__", calls);
  return script;
}

}  // namespace kelu::shell
