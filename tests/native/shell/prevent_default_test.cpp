// The browser-shortcut suppression: which inputs each flag set blocks, in which order, and what
// the generated page script does with real key events (run in node over a tiny fake window).

#include "shell/prevent_default.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace kelu::shell {
namespace {

using nlohmann::json;

// Walks blocked_inputs in the order it yields them and does no sorting, so the tests that compare
// this list also pin the order of the groups and of the keys inside a group.
std::vector<std::string> identifiers(std::uint32_t flags) {
  std::vector<std::string> out;
  for (const BlockedInput& b : blocked_inputs(flags)) out.push_back(b.identifier());
  return out;
}

// Each search resumes one character past the previous hit, so overlapping matches count too: "aa"
// occurs twice in "aaa". The callers pass text that cannot overlap itself.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PreventDefault, TheProgramsFlagsBlockDevToolsDownloadsReloadSourceOpenAndPrint) {
  const PreventDefaultConfig config = program_prevent_default_config();
  // 0x1ec sets bits 2, 3, 5, 6, 7 and 8. Against the full set 0x3ff, bits 0, 1, 4 and 9 are
  // missing, which drops the find keys, F7, Shift+Tab and the context menu from the list below.
  EXPECT_EQ(config.flags, 0x1ecu);
  EXPECT_EQ(identifiers(config.flags),
            (std::vector<std::string>{"keyboard:ctrl+shift+i", "keyboard:ctrl+j", "keyboard:f5",
                                      "keyboard:ctrl+f5", "keyboard:shift+f5", "keyboard:ctrl+r",
                                      "keyboard:ctrl+shift+r", "keyboard:ctrl+u", "keyboard:ctrl+o",
                                      "keyboard:ctrl+p", "keyboard:ctrl+shift+p"}));
  // Positions 2 to 5 are switched off; the other nine keep the web view's defaults.
  const WebviewSettingsOverrides& o = config.overrides;
  // Comparing an optional with false fails when the optional is empty, so these four checks demand
  // an explicit "off" and not merely a missing setting.
  EXPECT_EQ(o.builtin_error_page, false);
  EXPECT_EQ(o.default_context_menus, false);
  EXPECT_EQ(o.default_script_dialogs, false);
  EXPECT_EQ(o.dev_tools, false);
  // The list holds addresses, so the loop looks at the fields of the config itself. A field
  // explicitly set to true or false fails here, because only an unset one leaves the web view's
  // default alone.
  for (const std::optional<bool>* unset :
       {&o.browser_accelerator_keys, &o.general_autofill, &o.host_objects, &o.password_autosave,
        &o.pinch_zoom, &o.script, &o.swipe_navigation, &o.web_messages, &o.zoom_control}) {
    EXPECT_FALSE(unset->has_value());
  }
  EXPECT_FALSE(config.origin.has_value());

  const std::string script = build_prevent_default_script(config);
  EXPECT_NE(script.find("onKey('i',{ctrlKey:true,shiftKey:true});onKey('j',{ctrlKey:true});"
                        "onKey('F5',{});onKey('F5',{ctrlKey:true});onKey('F5',{shiftKey:true});"
                        "onKey('r',{ctrlKey:true});onKey('r',{ctrlKey:true,shiftKey:true});"
                        "onKey('u',{ctrlKey:true});onKey('o',{ctrlKey:true});"
                        "onKey('p',{ctrlKey:true});onKey('p',{ctrlKey:true,shiftKey:true});"),
            std::string::npos)
      << script;
  // The opening quote in the search text ties the count to calls with a literal key name. Eleven
  // matches the eleven identifiers above, so the script registers nothing beyond that list.
  EXPECT_EQ(count(script, "onKey('"), 11u);
  EXPECT_EQ(count(script, "onPointer('"), 0u);
  EXPECT_NE(script.find("var ORIGIN = null;"), std::string::npos);
}

TEST(PreventDefault, TheDefaultBlocksAllTenGroupsInTableOrder) {
  const PreventDefaultConfig config = prevent_default_builder();
  // Ten groups take the ten low bits, and 0x3ff is all of them set.
  EXPECT_EQ(config.flags, 0x3ffu);
  EXPECT_FALSE(config.origin.has_value());
  EXPECT_FALSE(config.overrides.builtin_error_page.has_value());
  EXPECT_FALSE(config.overrides.dev_tools.has_value());

  const std::vector<std::string> ids = identifiers(config.flags);
  EXPECT_EQ(ids,
            (std::vector<std::string>{
                "keyboard:f3", "keyboard:ctrl+f", "keyboard:ctrl+g", "keyboard:ctrl+shift+g",
                "keyboard:f7", "keyboard:ctrl+shift+i", "keyboard:ctrl+j", "keyboard:shift+tab",
                "keyboard:f5", "keyboard:ctrl+f5", "keyboard:shift+f5", "keyboard:ctrl+r",
                "keyboard:ctrl+shift+r", "keyboard:ctrl+u", "keyboard:ctrl+o", "keyboard:ctrl+p",
                "keyboard:ctrl+shift+p", "pointer:contextmenu"}));

  const std::string script = build_prevent_default_script(config);
  // The list above has 18 entries: 17 keyboard ones and one pointer one. The script must show the
  // same split.
  EXPECT_EQ(count(script, "onKey('"), 17u);
  EXPECT_EQ(count(script, "onPointer('"), 1u);
  // The context-menu registration is the last call.
  const auto pointer = script.find("onPointer('contextmenu');");
  ASSERT_NE(pointer, std::string::npos);
  // rfind gives the start of the last key registration, so a greater position for the pointer call
  // means that no key is registered after it.
  EXPECT_GT(pointer, script.rfind("onKey('"));
  EXPECT_NE(script.find("onKey('F3',{});onKey('f',{ctrlKey:true});"), std::string::npos);
}

TEST(PreventDefault, IdentifiersListModifiersInRankOrderAndTheKeyLowerCased) {
  // The modifiers are combined here in the order shift, meta, ctrl, alt, yet come out as alt,
  // ctrl, meta, shift: the output order is fixed and does not depend on how the mask was put
  // together.
  EXPECT_EQ(
      (BlockedInput{false, "X", Modifier::shift | Modifier::meta | Modifier::ctrl | Modifier::alt}
           .identifier()),
      "keyboard:alt+ctrl+meta+shift+x");
  EXPECT_EQ((BlockedInput{false, "Tab", Modifier::shift}.identifier()), "keyboard:shift+tab");
  EXPECT_EQ((BlockedInput{false, "F5", 0}.identifier()), "keyboard:f5");
  // The first member chooses the prefix: true gives "pointer:", false gives "keyboard:".
  EXPECT_EQ((BlockedInput{true, "contextmenu", 0}.identifier()), "pointer:contextmenu");
  // Single groups.
  EXPECT_EQ(identifiers(0x2), std::vector<std::string>{"keyboard:f7"});
  // 0x200 is bit 9, the highest of the ten, which fits the context menu standing last in the full
  // list.
  EXPECT_EQ(identifiers(0x200), std::vector<std::string>{"pointer:contextmenu"});
  EXPECT_TRUE(identifiers(0).empty());
  PreventDefaultConfig none = prevent_default_builder();
  // Clearing the flags after building shows that the script follows the config's current value:
  // with no bit set it must still be generated, but without any key registration.
  none.flags = 0;
  EXPECT_EQ(count(build_prevent_default_script(none), "onKey('"), 0u);
}

TEST(PreventDefault, AnOriginIsWrittenAsAQuotedConstant) {
  PreventDefaultConfig config = prevent_default_builder();
  config.origin = "kelu://localhost";
  EXPECT_NE(build_prevent_default_script(config).find("var ORIGIN = 'kelu://localhost';"),
            std::string::npos);
}

// ---- the script at work ---------------------------------------------------------------------

struct Press {
  // Appears in failure messages and is not sent to the script.
  std::string label;
  // The value a browser would report in event.key, so a letter typed with Shift or Caps Lock is
  // given in upper case.
  std::string key;
  // The order matters because the cases fill these by position: {"Ctrl+F5", "F5", false, true}
  // leaves alt off and sets ctrl, and the omitted meta and shift stay false.
  bool alt = false, ctrl = false, meta = false, shift = false;
};

// Expects a constant named runs in front of it. Each run gets a new fake window, passed to the
// script as its window parameter, so listeners from one run cannot reach the next. fire hands an
// event to the listeners of its type and records whether they cancelled or stopped it. The results
// are printed as one JSON object keyed by run name.
const char* harness = R"JS(
function makeWindow(origin) {
  const listeners = {};
  return {
    location: { origin },
    listeners,
    addEventListener(type, fn) { (listeners[type] = listeners[type] || []).push(fn); },
  };
}
function fire(win, ev) {
  const e = Object.assign({ altKey: false, ctrlKey: false, metaKey: false, shiftKey: false,
    prevented: false, stopped: false,
    preventDefault() { this.prevented = true; },
    stopPropagation() { this.stopped = true; },
    stopImmediatePropagation() { this.stopped = true; } }, ev);
  for (const fn of (win.listeners[e.type] || [])) fn(e);
  return { prevented: e.prevented, stopped: e.stopped };
}
const out = {};
for (const run of runs) {
  const win = makeWindow(run.pageOrigin);
  new Function('window', run.script)(win);
  out[run.name] = {
    keydownListeners: (win.listeners.keydown || []).length,
    events: run.events.map((ev) => fire(win, ev)),
  };
}
process.stdout.write(JSON.stringify(out));
)JS";

// The member names are those of a DOM keyboard event, since fire copies them over its own defaults
// and the script reads them from there. The type picks the listener list.
json key_event(const Press& p) {
  return {{"type", "keydown"}, {"key", p.key},      {"altKey", p.alt},
          {"ctrlKey", p.ctrl}, {"metaKey", p.meta}, {"shiftKey", p.shift}};
}

// Runs the scripts in node; nullopt when node is not there.
std::optional<json> run_in_node(const json& runs) {
  // Declared before the pipe so that the folder, and the harness file in it, outlives the node
  // process that reads it.
  kelu::test_support::ScratchDir dir;
  const auto file = dir / "harness.js";
  // Dumped JSON is a valid JavaScript literal, so the runs, scripts included, go into the source
  // with no escaping of their own.
  kelu::test_support::write_file(file, "const runs = " + runs.dump() + ";\n" + harness);
  // Standard error joins the output so that the shell's "not found" message and node's own error
  // text can both be examined below.
  const std::string command = "node '" + file.string() + "' 2>&1";
  // The deleter closes the pipe if anything throws while the output is being read.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, n);
  }
  // release() takes the pipe from the smart pointer first. Without it the deleter would close the
  // same stream a second time, and the exit status would be out of reach.
  const int status = ::pclose(pipe.release());
  // A failing status alone is not taken as a missing node: the text must say so too. Other
  // failures go on to the check below and are reported with the output.
  if (status != 0 && output.find("not found") != std::string::npos) return std::nullopt;
  EXPECT_EQ(status, 0) << output;
  // With exceptions turned off, malformed output gives a discarded value instead of a throw. The
  // caller's is_object check then fails and prints it.
  return json::parse(output, nullptr, false);
}

TEST(PreventDefaultScript, CancelsExactlyTheRegisteredCombinations) {
  if (std::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  struct Case {
    Press press;
    bool program;  // cancelled with the program's flags
    bool all;      // cancelled with all ten flags
  };
  // Letters match whatever their case, as Caps Lock shows, but the four modifiers must match
  // exactly. Ctrl+Shift+F5 therefore passes through although Ctrl+F5 and Shift+F5 are both
  // registered.
  const std::vector<Case> cases = {
      {{"F5", "F5"}, true, true},
      {{"Ctrl+F5", "F5", false, true}, true, true},
      {{"Shift+F5", "F5", false, false, false, true}, true, true},
      {{"Ctrl+Shift+F5", "F5", false, true, false, true}, false, false},
      {{"Ctrl+R", "r", false, true}, true, true},
      {{"Ctrl+R with Caps Lock", "R", false, true}, true, true},
      {{"Ctrl+Shift+R", "R", false, true, false, true}, true, true},
      {{"Ctrl+Alt+R", "r", true, true}, false, false},
      {{"Meta+R", "r", false, false, true}, false, false},
      {{"Ctrl+Meta+R", "r", false, true, true}, false, false},
      {{"R", "r"}, false, false},
      {{"Ctrl+U", "u", false, true}, true, true},
      {{"Ctrl+O", "o", false, true}, true, true},
      {{"Ctrl+P", "p", false, true}, true, true},
      {{"Ctrl+Shift+P", "P", false, true, false, true}, true, true},
      {{"Ctrl+Alt+P", "p", true, true}, false, false},
      {{"Ctrl+J", "j", false, true}, true, true},
      {{"Ctrl+Shift+I", "I", false, true, false, true}, true, true},
      {{"Ctrl+I", "i", false, true}, false, false},
      {{"Ctrl+F", "f", false, true}, false, true},
      {{"F3", "F3"}, false, true},
      {{"Ctrl+G", "g", false, true}, false, true},
      {{"Ctrl+Shift+G", "G", false, true, false, true}, false, true},
      {{"F7", "F7"}, false, true},
      {{"Shift+Tab", "Tab", false, false, false, true}, false, true},
      {{"Tab", "Tab"}, false, false},
  };
  // Event i belongs to case i, which is how the results are matched up later. The context-menu
  // event goes last, at index cases.size(), so it does not shift the others.
  json events = json::array();
  for (const Case& c : cases) events.push_back(key_event(c.press));
  events.push_back({{"type", "contextmenu"}});

  PreventDefaultConfig own_origin = prevent_default_builder();
  own_origin.origin = "kelu://localhost";
  // json::array keeps the single event wrapped in a list, which the harness needs because it calls
  // map on events.
  const json f5 = json::array({key_event({"F5", "F5"})});
  const json runs = json::array({
      {{"name", "program"},
       {"script", build_prevent_default_script(program_prevent_default_config())},
       {"pageOrigin", "kelu://localhost"},
       {"events", events}},
      {{"name", "all"},
       {"script", build_prevent_default_script(prevent_default_builder())},
       {"pageOrigin", "http://127.0.0.1:5173"},
       {"events", events}},
      {{"name", "sameOrigin"},
       {"script", build_prevent_default_script(own_origin)},
       {"pageOrigin", "kelu://localhost"},
       {"events", f5}},
      {{"name", "otherOrigin"},
       {"script", build_prevent_default_script(own_origin)},
       {"pageOrigin", "http://127.0.0.1:5173"},
       {"events", f5}},
  });
  const std::optional<json> out = run_in_node(runs);
  if (!out) GTEST_SKIP() << "node is not installed";
  ASSERT_TRUE(out->is_object()) << *out;

  for (const char* name : {"program", "all"}) {
    const json& run = (*out)[name];
    // One listener serves all registered combinations, so the number of keydown listeners does not
    // grow with the flags.
    EXPECT_EQ(run["keydownListeners"], 1) << name;
    // Fatal, because the loop below indexes the events by case number. The extra one is the
    // context menu.
    ASSERT_EQ(run["events"].size(), cases.size() + 1) << name;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const bool expected = std::string(name) == "program" ? cases[i].program : cases[i].all;
      EXPECT_EQ(run["events"][i]["prevented"], expected) << name << ": " << cases[i].press.label;
      // The page's own listeners still get every key.
      EXPECT_EQ(run["events"][i]["stopped"], false) << name << ": " << cases[i].press.label;
    }
  }
  // The context menu: left alone by the program's flags, cancelled by the default.
  EXPECT_EQ((*out)["program"]["events"][cases.size()]["prevented"], false);
  EXPECT_EQ((*out)["all"]["events"][cases.size()]["prevented"], true);
  // With an origin the script acts only in pages of exactly that origin.
  EXPECT_EQ((*out)["sameOrigin"]["events"][0]["prevented"], true);
  EXPECT_EQ((*out)["otherOrigin"]["events"][0]["prevented"], false);
  // On a foreign origin the script does not even register a listener, which is stricter than a
  // listener that ignores the key.
  EXPECT_EQ((*out)["otherOrigin"]["keydownListeners"], 0);
}

}  // namespace
}  // namespace kelu::shell
