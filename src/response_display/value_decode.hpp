#pragma once
// Helpers of the decoders that take records out of JSON values already parsed by the command
// dispatcher. A field decoder gets the member's value, or nullptr when an object lacks it, and
// returns an error message or nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/args.hpp"
#include "core/json_text.hpp"

namespace kelu::response_display::value_decode {

using Error = std::optional<std::string>;

inline std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

// Object form: each known member by name (others ignored); array form: exactly N elements.
template <std::size_t N, class DecodeField>
Error decode_record(const nlohmann::json& value, const std::array<std::string_view, N>& names,
                    std::string_view expected, DecodeField&& decode_field) {
  if (value.is_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      const auto it = value.find(std::string(names[i]));
      const nlohmann::json* member = it == value.end() ? nullptr : &*it;
      if (Error e = decode_field(i, member)) return e;
    }
    return std::nullopt;
  }
  if (value.is_array()) {
    if (value.size() != N) {
      return "invalid length " + std::to_string(value.size()) + ", expected " +
             std::string(expected) + " with " + std::to_string(N) + " elements";
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (Error e = decode_field(i, &value[i])) return e;
    }
    return std::nullopt;
  }
  return core::type_mismatch(value, expected);
}

// Texts are copied as valid UTF-8: an ill-formed sequence (such as a lone surrogate that reached
// us encoded) becomes U+FFFD rather than failing or dropping the whole entry.
inline Error text(const nlohmann::json* v, std::string_view name, std::string& out) {
  if (v == nullptr) return missing_field(name);
  if (!v->is_string()) return core::type_mismatch(*v, "a string");
  out = core::to_valid_utf8(v->get_ref<const std::string&>());
  return std::nullopt;
}

inline Error optional_text(const nlohmann::json* v, std::optional<std::string>& out) {
  if (v == nullptr || v->is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!v->is_string()) return core::type_mismatch(*v, "a string");
  out = core::to_valid_utf8(v->get_ref<const std::string&>());
  return std::nullopt;
}

inline Error boolean(const nlohmann::json* v, std::string_view name, bool& out) {
  if (v == nullptr) return missing_field(name);
  if (!v->is_boolean()) return core::type_mismatch(*v, "a boolean");
  out = v->get<bool>();
  return std::nullopt;
}

// An integer kind (never a floating-point number, even 200.0) within [0, max].
inline Error unsigned_integer(const nlohmann::json* v, std::string_view name, std::uint64_t max,
                              std::string_view expected, std::uint64_t& out) {
  if (v == nullptr) return missing_field(name);
  std::uint64_t n = 0;
  if (v->is_number_unsigned()) {
    n = v->get<std::uint64_t>();
  } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    n = static_cast<std::uint64_t>(v->get<std::int64_t>());
  } else {
    return core::type_mismatch(*v, expected);
  }
  if (n > max)
    return "invalid value: integer `" + std::to_string(n) + "`, expected " + std::string(expected);
  out = n;
  return std::nullopt;
}

inline Error number(const nlohmann::json* v, std::string_view name, double& out) {
  if (v == nullptr) return missing_field(name);
  if (!v->is_number()) return core::type_mismatch(*v, "f64");
  out = v->get<double>();
  return std::nullopt;
}

}  // namespace kelu::response_display::value_decode
