#pragma once
// Argument decoding shared by every native command. The texts are part of the interface:
// the page shows them as they are.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelu::core {

// The arguments of one command: normally a JSON object, exceptionally a raw byte payload.
struct Args {
  bool bytes_payload = false;
  nlohmann::json object = nlohmann::json::object();

  static Args from_json(nlohmann::json j) {
    Args a;
    a.object = j.is_object() ? std::move(j) : nlohmann::json::object();
    return a;
  }
  static Args from_bytes() {
    Args a;
    a.bytes_payload = true;
    return a;
  }
};

// Thrown by the decoders; `what()` is the complete "invalid args ..." text.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason);

// A short description of why `value` is not of the expected kind, e.g.
// "invalid type: string \"5\", expected a non-negative integer".
std::string type_mismatch(const nlohmann::json& value, std::string_view expected);

// Looks up `key`; nullptr when absent or null. Throws ArgError for a bytes payload.
const nlohmann::json* find_arg(const Args& args, std::string_view command, std::string_view key);

std::string required_string(const Args& args, std::string_view command, std::string_view key);
std::optional<std::string> optional_string(const Args& args, std::string_view command,
                                           std::string_view key);
std::optional<std::uint64_t> optional_u64(const Args& args, std::string_view command,
                                          std::string_view key);
std::uint64_t required_u64(const Args& args, std::string_view command, std::string_view key);
// A JSON array of strings.
std::vector<std::string> required_string_list(const Args& args, std::string_view command,
                                              std::string_view key);
std::optional<bool> optional_bool(const Args& args, std::string_view command, std::string_view key);
// A JSON object whose values are all strings.
std::optional<std::map<std::string, std::string>> optional_string_map(const Args& args,
                                                                      std::string_view command,
                                                                      std::string_view key);
// A progress channel argument {"__channel": id}.
std::uint64_t required_channel(const Args& args, std::string_view command, std::string_view key);

}  // namespace kelu::core
