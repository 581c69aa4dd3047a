/*
 * Keeps large reply bodies in an insertion-ordered queue under fresh random tokens until they are
 * read or pushed out. put() and take() each drop expired entries under the mutex first, so no
 * timer is needed; a body nobody asks for stays in memory until a later call removes it.
 */
#include "core/reply_bodies.hpp"

#include <cstdint>
#include <random>

namespace kelu::core {
namespace {

std::string new_token() {
  // The kernel's random source through random_device: the token is what keeps other frames
  // from reading a body, so it must not be guessable.
  static std::mutex mutex;
  static std::random_device source;
  static constexpr char digits[] = "0123456789abcdef";
  std::lock_guard lock(mutex);
  std::string token;
  token.reserve(64);
  for (int i = 0; i < 8; ++i) {
    // Eight 32-bit words give eight digits each, lowest four bits first: 0x1234ABCD becomes
    // dcba4321.
    std::uint32_t word = source();
    for (int j = 0; j < 8; ++j) {
      token.push_back(digits[word & 0xF]);
      word >>= 4;
    }
  }
  return token;
}

}  // namespace

void ReplyBodies::drop_expired(std::chrono::steady_clock::time_point now) {
  while (!held_.empty() && now - held_.front().at > unread_lifetime) held_.pop_front();
}

std::string ReplyBodies::put(std::string body) {
  std::string token = new_token();
  const auto now = now_();
  std::lock_guard lock(mutex_);
  drop_expired(now);
  while (held_.size() >= max_held) held_.pop_front();
  held_.push_back({token, std::move(body), now});
  return token;
}

std::optional<std::string> ReplyBodies::take(const std::string& token) {
  const auto now = now_();
  std::lock_guard lock(mutex_);
  drop_expired(now);
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->token != token) continue;
    std::string body = std::move(it->body);
    held_.erase(it);
    return body;
  }
  return std::nullopt;
}

std::size_t ReplyBodies::size() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

ReplyBodies& reply_bodies() {
  // Never deleted, so the store stays usable while static objects are destroyed.
  static auto* store = new ReplyBodies();
  return *store;
}

}  // namespace kelu::core
