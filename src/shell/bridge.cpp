/*
 * Carries calls from the page to the host and their answers back. The page script posts a command
 * with its token, dispatch_to_worker() moves the call to a pool thread, and route() finds the
 * handler and passes it the responder. Plug-in commands are recognised by their "plugin:" prefix
 * and need an entry in the capability list; other commands depend on the origin alone.
 */
#include "shell/bridge.hpp"

#include <memory>

#include "app/credential_commands.hpp"
#include "app/dispatcher.hpp"
#include "app/start_requests.hpp"
#include "core/task_pool.hpp"
#include "shell/host.hpp"

namespace kelu::shell {

void Bridge::route(const std::string& cmd, core::Args args, bool trusted_origin,
                   const core::Responder& respond) {
  const std::string prefix = "plugin:";
  if (cmd.rfind(prefix, 0) == 0) {
    const auto bar = cmd.find('|');
    // The permission check comes before the plug-in lookup, so a refused command does not reach
    // plug-in code, and an unknown one gets the same refusal text.
    if (!host_.capabilities().allows(cmd, "main", trusted_origin)) {
      respond(core::Reply::failure(CapabilityList::refusal_text(cmd)));
      return;
    }
    // For "plugin:fs|read_text_file" the bar is at 9 and the prefix has 7 characters, so the
    // plug-in is the 2 characters "fs" and the rest after the bar is its command.
    const std::string plugin = cmd.substr(prefix.size(), bar - prefix.size());
    PluginCall call{cmd, cmd.substr(bar + 1), std::move(args), respond, host_};
    for (auto& p : plugins_) {
      if (p->name() != plugin) continue;
      try {
        // False means the plug-in does not know the command, which leads to the "not implemented"
        // reply below. Standard exceptions become failure replies, so the page's promise is
        // rejected instead of staying open.
        if (p->handle(call)) return;
      } catch (const core::ArgError& e) {
        respond(core::Reply::failure(e.what()));
        return;
      } catch (const std::exception& e) {
        respond(core::Reply::failure(e.what()));
        return;
      }
      break;
    }
    respond(
        core::Reply::failure("Command " + cmd + " is allowed but not implemented by this shell"));
    return;
  }
  // The program's own commands have no capability entries, so the list's remote switch does not
  // open them to other origins.
  if (!trusted_origin) {
    respond(core::Reply::failure(CapabilityList::refusal_text(cmd)));
    return;
  }
  // The first handler to return true ends the search. The arguments are moved into the last one,
  // so a handler added after it would find them emptied.
  if (app::credential_handler(cmd, args, respond)) return;
  if (app::start_requests_handler(cmd, args, respond)) return;
  if (app::invoke_handler(cmd, std::move(args), respond)) return;
  respond(core::Reply::failure("Command " + cmd + " not found"));
}

void dispatch_to_worker(Bridge& bridge, std::string cmd, core::Args args, bool trusted_origin,
                        core::Responder respond) {
  // Created on the first call and shared by later ones. The task holds the bridge by reference, so
  // the bridge must outlive the queued calls; the lambda is mutable so that the arguments can be
  // moved on into route().
  static core::TaskPool workers(4);
  workers.post([&bridge, cmd = std::move(cmd), args = std::move(args), trusted_origin,
                respond = std::move(respond)]() mutable {
    bridge.route(cmd, std::move(args), trusted_origin, respond);
  });
}

std::string bridge_page_script(const std::string& token) {
  std::string script = R"JS((function () {
  if (window.__KELU__ || window.top !== window) return;
  if (location.protocol !== 'kelu:' || location.host !== 'localhost') return;
  var ipc = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
  if (!ipc) return;
  var post = ipc.postMessage.bind(ipc);
  var TOKEN = '__TOKEN__';
  var callbacks = new Map();
  var next = 1;
  function message(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }
  // An answer comes as [json text, path, string, ...] (see the shell's reply_value): parsed here
  // so that its members keep the host's order, the strings put in at their paths.
  function answer(r) {
    if (!Array.isArray(r)) return r;
    var v = JSON.parse(r[0]);
    for (var i = 1; i + 1 < r.length; i += 2) {
      var path = r[i], at = v;
      for (var j = 0; j + 1 < path.length && at !== null && typeof at === 'object'; j++) at = at[path[j]];
      if (at !== null && typeof at === 'object' && path.length > 0) at[path[path.length - 1]] = r[i + 1];
    }
    return v;
  }
  var api = {
    invoke: function (cmd, args) {
      var m = { cmd: String(cmd), token: TOKEN };
      if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) m.bytes = true;
      else m.args = args === undefined || args === null ? {} : args;
      return post(m).then(answer, function (e) { throw message(e); });
    },
    registerCallback: function (fn) { var id = next++; callbacks.set(id, fn); return id; },
    unregisterCallback: function (id) { callbacks.delete(id); },
    __deliver: function (id, payload) {
      var fn = callbacks.get(id);
      if (!fn) return;
      try { fn(payload); } catch (e) { setTimeout(function () { throw e; }); }
    }
  };
  Object.defineProperty(window, '__KELU__', { value: Object.freeze(api), writable: false, configurable: false });
})();
)JS";
  const std::string marker = "__TOKEN__";
  // The marker must stay in the script, as replace() throws when it is not found. The token lands
  // inside a single-quoted literal unescaped, so it must not contain quotes, backslashes or line
  // breaks.
  script.replace(script.find(marker), marker.size(), token);
  return script;
}

}  // namespace kelu::shell
