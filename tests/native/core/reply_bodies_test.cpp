// Large reply bodies held for the page: read once, by token, and never kept for ever.

#include "core/reply_bodies.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace kelu::core {
namespace {

// Tests the store that hands out a token for each body and gives the body back once. Expiry is
// tested without waiting: the store takes a plain function as its clock, so the time it reports
// has to live at namespace scope, where the test moves it forward.
std::chrono::steady_clock::time_point fake_now_value{};
std::chrono::steady_clock::time_point fake_now() { return fake_now_value; }

TEST(ReplyBodies, EachBodyIsReadOnceByItsToken) {
  ReplyBodies store;
  const std::string a = store.put("first body");
  const std::string b = store.put(std::string(3 << 20, 'x'));
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{64}"))) << a;
  EXPECT_NE(a, b);
  EXPECT_EQ(store.take("not-a-token"), std::nullopt);
  // A token one character short finds nothing, and the failed attempt does not use up the body,
  // which is still read by its full token below.
  EXPECT_EQ(store.take(a.substr(0, 63)), std::nullopt);
  EXPECT_EQ(store.take(b), std::string(3 << 20, 'x'));
  EXPECT_EQ(store.take(b), std::nullopt);
  EXPECT_EQ(store.take(a), "first body");
  EXPECT_EQ(store.size(), 0u);
}

TEST(ReplyBodies, UnreadBodiesExpireAndTheOldestMakeRoom) {
  ReplyBodies store;
  store.set_clock(&fake_now);
  const std::string old = store.put("old");
  // One second past the lifetime is enough for the old body to go, while the one put at the new
  // time stays.
  fake_now_value += ReplyBodies::unread_lifetime + std::chrono::seconds(1);
  const std::string fresh = store.put("fresh");
  EXPECT_EQ(store.take(old), std::nullopt);
  EXPECT_EQ(store.take(fresh), "fresh");

  std::vector<std::string> tokens;
  // The store is empty here, so two bodies over the limit push out exactly the first two, 0 and 1,
  // and the last one holds the number max_held + 1.
  for (std::size_t i = 0; i < ReplyBodies::max_held + 2; ++i)
    tokens.push_back(store.put(std::to_string(i)));
  EXPECT_EQ(store.size(), ReplyBodies::max_held);
  EXPECT_EQ(store.take(tokens[0]), std::nullopt);
  EXPECT_EQ(store.take(tokens[1]), std::nullopt);
  EXPECT_EQ(store.take(tokens.back()), std::to_string(ReplyBodies::max_held + 1));
}

TEST(ReplyBodies, TokensDoNotRepeat) {
  ReplyBodies store;
  std::set<std::string> seen;
  // The same body goes in each time, so the token cannot depend on the content alone.
  for (int i = 0; i < 200; ++i) seen.insert(store.put(""));
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace kelu::core
