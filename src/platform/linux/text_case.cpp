/*
 * Upper-cases text with GLib by explicit length, so the view needs no terminating NUL, and falls
 * back to the unchanged text on null.
 */
#include "platform/text_case.hpp"

#include <glib.h>

namespace kelu::platform {

std::string upper_case_text(std::string_view text) {
  g_autofree gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
  return upper != nullptr ? std::string(upper) : std::string(text);
}

}  // namespace kelu::platform
