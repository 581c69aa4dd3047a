#pragma once
// What a native command answers: a JSON value, or one plain error text for the user.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelu::core {

// A long string of a success answer carried beside its text, at a member path of the answer
// (object keys; array places as decimal text). The shell hands it to the page as a string:
// written into the JSON text, a body of megabytes would be escaped and parsed back on the main
// loop.
struct AttachedString {
  std::vector<std::string> path;
  std::string value;
};

struct Reply {
  bool ok = true;
  nlohmann::json value;  // success answer (null for commands without a result)
  std::string error;     // failure text, shown to the page as the rejection message
  // A success answer already written as JSON text, sent exactly so: records with a fixed
  // member order (nlohmann::json would sort the keys).
  std::optional<std::string> text;
  // With `text` only: strings that replace the members at their paths (`text` holds a
  // placeholder there). json_text() puts them in.
  std::vector<AttachedString> attached;

  static Reply success(nlohmann::json v = nullptr) { return Reply{true, std::move(v), {}, {}}; }
  static Reply success_text(std::string json) { return Reply{true, nullptr, {}, std::move(json)}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text), {}}; }

  // The whole success answer as compact JSON text.
  std::string json_text() const {
    if (text && attached.empty()) return *text;
    if (!text) return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto whole = nlohmann::ordered_json::parse(*text);  // keeps the member order
    for (const AttachedString& a : attached) {
      nlohmann::ordered_json* at = &whole;
      for (const std::string& step : a.path)
        at = at->is_array() ? &at->at(std::stoul(step)) : &(*at)[step];
      *at = a.value;
    }
    return whole.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
};

// Accepts exactly one answer; may be called from any thread (the shell hops to the main loop).
using Responder = std::function<void(Reply)>;

}  // namespace kelu::core
