/*
 * Turns the arguments of a command into typed C++ values, or throws ArgError carrying the complete
 * error text. Each decoder reaches its value through find_arg, which refuses a bytes payload and
 * folds an absent key and a JSON null into nullptr. The required decoders turn that into a
 * missing-key error and the optional ones into nullopt, while a value of the wrong kind throws in
 * both.
 */
#include "core/args.hpp"

namespace kelu::core {

// Key "id" of command "get" gives "invalid args `id` for command `get`: " followed by the reason.
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason) {
  std::string s = "invalid args `";
  s.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return s;
}

// For strings dump() itself supplies the quotes and escapes; numbers and booleans are put in
// backticks, and containers are named without their content.
std::string type_mismatch(const nlohmann::json& value, std::string_view expected) {
  std::string found;
  switch (value.type()) {
    case nlohmann::json::value_t::string: found = "string " + value.dump(); break;
    case nlohmann::json::value_t::boolean: found = "boolean `" + value.dump() + "`"; break;
    case nlohmann::json::value_t::number_integer:
      found = "integer `" + value.dump() + "`";
      // Every negative integer is reported as a bad value rather than a bad type, whatever was
      // expected: -5 gives "invalid value: integer `-5`, expected a string" even where a string
      // was wanted.
      if (value.get<std::int64_t>() < 0) {
        return "invalid value: " + found + ", expected " + std::string(expected);
      }
      break;
    case nlohmann::json::value_t::number_unsigned: found = "integer `" + value.dump() + "`"; break;
    case nlohmann::json::value_t::number_float:
      found = "floating point `" + value.dump() + "`";
      break;
    case nlohmann::json::value_t::array: found = "sequence"; break;
    case nlohmann::json::value_t::object: found = "map"; break;
    // find_arg filters out a null argument, so from the decoders a null gets here only as an
    // element of a list or map.
    default: found = "null"; break;
  }
  return "invalid type: " + found + ", expected " + std::string(expected);
}

// The pointer leads into `args.object`, so it is good only while `args` lives unchanged.
const nlohmann::json* find_arg(const Args& args, std::string_view command, std::string_view key) {
  // Must come before the lookup: from_bytes leaves `object` empty, so an optional key would
  // otherwise pass as absent and a required one be reported as missing.
  if (args.bytes_payload) {
    std::string reason = "command ";
    reason.append(command)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    throw ArgError(invalid_args_text(command, key, reason));
  }
  auto it = args.object.find(std::string(key));
  if (it == args.object.end() || it->is_null()) return nullptr;
  return &*it;
}

namespace {

ArgError missing_key(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason.append(command).append(" missing required key ").append(key);
  return ArgError(invalid_args_text(command, key, reason));
}

}  // namespace

// An empty string counts as present and is returned; only an absent or null key is missing.
std::string required_string(const Args& args, std::string_view command, std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) throw missing_key(command, key);
  if (!v->is_string())
    throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a string")));
  return v->get<std::string>();
}

std::optional<std::string> optional_string(const Args& args, std::string_view command,
                                           std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string())
    throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a string")));
  return v->get<std::string>();
}

std::optional<std::uint64_t> optional_u64(const Args& args, std::string_view command,
                                          std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // Parsed non-negative numbers are stored as unsigned, but a value built in C++ from a signed
  // integer is not, so it is accepted here when it is at least 0. A floating-point 5.0 fails both
  // tests and throws.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  }
  throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a non-negative integer")));
}

std::uint64_t required_u64(const Args& args, std::string_view command, std::string_view key) {
  auto v = optional_u64(args, command, key);
  // Tests for presence, not for the number, so a passed 0 is returned.
  if (!v) throw missing_key(command, key);
  return *v;
}

std::vector<std::string> required_string_list(const Args& args, std::string_view command,
                                              std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) throw missing_key(command, key);
  if (!v->is_array()) {
    throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a sequence of strings")));
  }
  std::vector<std::string> out;
  // One element that is not a string fails the whole list, and the error describes that element;
  // an empty array gives an empty vector.
  for (const auto& s : *v) {
    if (!s.is_string())
      throw ArgError(invalid_args_text(command, key, type_mismatch(s, "a string")));
    out.push_back(s.get<std::string>());
  }
  return out;
}

std::optional<bool> optional_bool(const Args& args, std::string_view command,
                                  std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean())
    throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a boolean")));
  return v->get<bool>();
}

// An empty object gives an empty map, which stays distinct from the nullopt of an absent key.
// Errors name the argument's key, not the entry that failed.
std::optional<std::map<std::string, std::string>> optional_string_map(const Args& args,
                                                                      std::string_view command,
                                                                      std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_object()) throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a map")));
  std::map<std::string, std::string> out;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (!it.value().is_string()) {
      throw ArgError(invalid_args_text(command, key, type_mismatch(it.value(), "a string")));
    }
    out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

std::uint64_t required_channel(const Args& args, std::string_view command, std::string_view key) {
  const nlohmann::json* v = find_arg(args, command, key);
  if (v == nullptr) throw missing_key(command, key);
  if (v->is_object()) {
    auto it = v->find("__channel");
    if (it != v->end() && it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it != v->end() && it->is_number_integer() && it->get<std::int64_t>() >= 0) {
      return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
  }
  // Describes the whole argument, not the id inside it: {"__channel": -1} gives "invalid type:
  // map, expected a channel".
  throw ArgError(invalid_args_text(command, key, type_mismatch(*v, "a channel")));
}

}  // namespace kelu::core
