#pragma once
// Upper-casing text by Unicode's full mapping (ß becomes SS), independent of the user's locale:
// GLib's tables here; on Windows the invariant locale's simple mapping with the special cases
// that have a capital of several characters laid over it.

#include <string>
#include <string_view>

namespace kelu::platform {

// `text` must be valid UTF-8.
std::string upper_case_text(std::string_view text);

}  // namespace kelu::platform
