#pragma once
// Large reply bodies held for the page to read in pieces through the asset scheme, so that a
// multi-megabyte answer never crosses the bridge as one message. Each body is named by an
// unguessable token, read at most once, and dropped when nobody reads it in time.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace kelu::core {

// The path under the page's own origin where a held body is read: PREFIX + token.
inline constexpr const char* reply_body_path_prefix = "/__reply/";

class ReplyBodies {
 public:
  static constexpr std::size_t max_held = 8;
  static constexpr std::chrono::seconds unread_lifetime{120};

  // Holds `body` and gives its token (64 hex digits). The oldest bodies go beyond `max_held`.
  std::string put(std::string body);
  // The body of `token`, removed from the store; nullopt for an unknown, taken or expired one.
  std::optional<std::string> take(const std::string& token);
  std::size_t size() const;

  // For tests: what `put` takes as the current time.
  void set_clock(std::chrono::steady_clock::time_point (*now)()) { now_ = now; }

 private:
  struct Held {
    std::string token;
    std::string body;
    std::chrono::steady_clock::time_point at;
  };
  void drop_expired(std::chrono::steady_clock::time_point now);

  std::chrono::steady_clock::time_point (*now_)() = &std::chrono::steady_clock::now;
  mutable std::mutex mutex_;
  std::deque<Held> held_;
};

// The one store of the running program.
ReplyBodies& reply_bodies();

}  // namespace kelu::core
