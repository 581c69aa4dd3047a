#pragma once

#include <cstdint>
#include <string_view>

namespace kelu::http {

// The standard reason phrase of a status code, or an empty view for codes without one.
std::string_view status_reason(std::uint16_t code);

}  // namespace kelu::http
