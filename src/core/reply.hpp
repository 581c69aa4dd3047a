#pragma once
// What a native command answers: a JSON value, or one plain error text for the user.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelu::core {

struct Reply {
  bool ok = true;
  nlohmann::json value;  // success answer (null for commands without a result)
  std::string error;     // failure text, shown to the page as the rejection message
  // A success answer already written as JSON text, sent exactly so: records with a fixed
  // member order (nlohmann::json would sort the keys).
  std::optional<std::string> text;

  static Reply success(nlohmann::json v = nullptr) { return Reply{true, std::move(v), {}, {}}; }
  static Reply success_text(std::string json) { return Reply{true, nullptr, {}, std::move(json)}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text), {}}; }

  // The success answer as compact JSON text.
  std::string json_text() const {
    if (text) return *text;
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

// Accepts exactly one answer; may be called from any thread (the shell hops to the main loop).
using Responder = std::function<void(Reply)>;

}  // namespace kelu::core
