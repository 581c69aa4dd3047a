#pragma once

#include <gtk/gtk.h>

#include "shell/host.hpp"

namespace kelu::shell {

// Reports desktop file drops on the view to the page (enter, over, drop with paths, leave).
void install_file_drops(GtkWidget* view, Host& host);

}  // namespace kelu::shell
