#pragma once
// Replies written as text also get their parsed value (attached strings in place), for tests that
// look at single members; the text itself stays for the tests that compare it.

#include <nlohmann/json.hpp>

#include "core/reply.hpp"

namespace kelu::test_support {

inline core::Reply parsed(core::Reply r) {
  if (r.ok && r.text) r.value = nlohmann::json::parse(r.json_text());
  return r;
}

}  // namespace kelu::test_support
