#pragma once
// Routes one page -> host call: plug-in commands through the capability list to their plug-in,
// everything else to the program's own command handlers.

#include <string>

#include "core/args.hpp"
#include "core/reply.hpp"
#include "shell/plugin.hpp"

namespace kelu::shell {

class Host;

class Bridge {
 public:
  Bridge(Host& host, PluginList& plugins) : host_(host), plugins_(plugins) {}

  // Runs on a bridge worker; `trusted_origin` says the call came from our own page.
  void route(const std::string& cmd, core::Args args, bool trusted_origin,
             const core::Responder& respond);

 private:
  Host& host_;
  PluginList& plugins_;
};

// Hands the call to a bridge worker so nothing runs on the main thread.
void dispatch_to_worker(Bridge& bridge, std::string cmd, core::Args args, bool trusted_origin,
                        core::Responder respond);

// The page-side dispatcher installed at document start; `token` ties calls to our main frame.
std::string bridge_page_script(const std::string& token);

}  // namespace kelu::shell
