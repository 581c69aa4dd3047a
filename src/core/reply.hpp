#pragma once
// What a native command answers: a JSON value, or one plain error text for the user.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelu::core {

struct Reply {
  bool ok = true;
  nlohmann::json value;  // success answer (null for commands without a result)
  std::string error;     // failure text, shown to the page as the rejection message

  static Reply success(nlohmann::json v = nullptr) { return Reply{true, std::move(v), {}}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text)}; }
};

// Accepts exactly one answer; may be called from any thread (the shell hops to the main loop).
using Responder = std::function<void(Reply)>;

}  // namespace kelu::core
