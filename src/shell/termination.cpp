/*
 * Ends the program on the first outside termination request. Without a listening page it quits at
 * once; otherwise it emits the event and starts a one-shot timer that quits after 5000 ms. The
 * host must outlive that timer.
 */
#include "shell/termination.hpp"

#include <glib.h>

#include "platform/termination.hpp"
#include "shell/host.hpp"

namespace kelu::shell {
namespace {

void answer_termination_request(Host& host) {
  if (!host.has_listeners(exit_requested_event)) {
    host.quit(0);
    return;
  }
  host.emit(exit_requested_event, nullptr);
  g_timeout_add(
      static_cast<guint>(exit_request_grace.count()),
      [](gpointer data) -> gboolean {
        static_cast<Host*>(data)->quit(0);
        return G_SOURCE_REMOVE;
      },
      &host);
}

}  // namespace

void end_on_termination_request(Host& host) {
  platform::on_first_termination_request([&host] { answer_termination_request(host); });
}

}  // namespace kelu::shell
