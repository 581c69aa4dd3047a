// The start page's requests that the host sends as the program starts, and the page's identical
// requests answered from them.
#include "app/start_requests.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch.hpp"

namespace kelu::app {
namespace {

using nlohmann::json;

const std::string base = "http://127.0.0.1:8787/api/users";
const std::string mark(start_session_mark);

json page_request(const std::string& url, const std::string& auth) {
  return {{"requestId", "page-1"},
          {"method", "GET"},
          {"url", url},
          {"headers", {{"Accept", "application/json"}, {"Authorization", auth}}},
          {"body", nullptr},
          {"useSystemProxy", false},
          {"logRequest", false}};
}

json recorded(const std::string& url) {
  json r = page_request(url, mark);
  r.erase("requestId");
  return r;
}

// Sends nothing: notes each request and keeps its responder for the test to answer.
struct FakeSender {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<json> sent;
  std::vector<core::Responder> responders;

  void send(const core::Args& args, core::Responder respond) {
    std::lock_guard lock(mutex);
    sent.push_back(args.object);
    responders.push_back(std::move(respond));
    changed.notify_all();
  }
  bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return sent.size() >= n; });
  }
};

struct Start {
  test_support::ScratchDir dir;
  FakeSender sender;
  std::optional<std::string> session = "tok";

  std::filesystem::path plan() const { return dir / start_requests_file_name; }
  void run() {
    reset_start_requests_for_test();
    start_early_requests(
        {plan(), base, [session = session] { return session; },
         [this](const core::Args& a, core::Responder r) { sender.send(a, std::move(r)); }});
  }
  core::Reply write(json requests) {
    std::optional<core::Reply> reply;
    start_requests_handler("set_start_requests_cmd",
                           core::Args::from_json({{"requests", std::move(requests)}}),
                           [&](core::Reply r) { reply = std::move(r); });
    return *reply;
  }
};

std::optional<core::Reply> ask(const json& args) {
  std::optional<core::Reply> reply;
  if (!answer_early_request(core::Args::from_json(args),
                            [&](core::Reply r) { reply = std::move(r); })) {
    return std::nullopt;
  }
  return reply.value_or(core::Reply::failure("waiting"));
}

TEST(StartRequests, TheWrittenGetsLeaveAtTheNextStartAndAnswerTheSameRequestOnce) {
  Start start;
  start.session = std::nullopt;
  start.run();  // the first start: nothing written down yet
  // Only GETs below the cloud's address with the session as the mark are kept.
  json other_origin = recorded("http://elsewhere.example/api/users/workspaces");
  json post = recorded(base + "/workspaces");
  post["method"] = "POST";
  json clear_token = recorded(base + "/workspaces");
  clear_token["headers"]["Authorization"] = "Bearer secret";
  ASSERT_TRUE(start
                  .write({recorded(base + "/workspaces"), recorded(base + "/workspaces/7"),
                          other_origin, post, clear_token, recorded(base + "ish/x")})
                  .ok);

  start.session = "tok";
  start.run();  // the next start
  ASSERT_TRUE(start.sender.wait_for(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(start.sender.sent.size(), 2U);
  EXPECT_EQ(start.sender.sent[0]["url"], base + "/workspaces");
  EXPECT_EQ(start.sender.sent[0]["headers"]["Authorization"], "Bearer tok");
  EXPECT_EQ(start.sender.sent[1]["url"], base + "/workspaces/7");

  // Answered before the page asks: the page's identical request gets that answer, once.
  start.sender.responders[0](core::Reply::success_text(R"({"status":200,"body":"list"})"));
  auto list = ask(page_request(base + "/workspaces", "Bearer tok"));
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->text, R"({"status":200,"body":"list"})");
  EXPECT_FALSE(ask(page_request(base + "/workspaces", "Bearer tok")).has_value());

  // Asked before the answer: the page's request waits for it.
  std::optional<core::Reply> tree;
  ASSERT_TRUE(answer_early_request(
      core::Args::from_json(page_request(base + "/workspaces/7", "Bearer tok")),
      [&](core::Reply r) { tree = std::move(r); }));
  EXPECT_FALSE(tree.has_value());
  start.sender.responders[1](core::Reply::success_text(R"({"status":200,"body":"tree"})"));
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->text, R"({"status":200,"body":"tree"})");

  // Another session's request is not answered from them.
  start.run();
  ASSERT_TRUE(start.sender.wait_for(4));
  EXPECT_FALSE(ask(page_request(base + "/workspaces", "Bearer someone-else")).has_value());

  // Signed out: the plan goes, and the next start sends nothing.
  ASSERT_TRUE(start.write(json::array()).ok);
  EXPECT_FALSE(std::filesystem::exists(start.plan()));
  reset_start_requests_for_test();
}

std::optional<core::Reply> take_all() {
  std::optional<core::Reply> reply;
  EXPECT_TRUE(start_requests_handler("take_start_replies_cmd",
                                     core::Args::from_json(json::object()),
                                     [&](core::Reply r) { reply = std::move(r); }));
  return reply;
}

TEST(StartRequests, ThePageTakesTheEarlyAnswersWithTheirRequestsOnceAllAreIn) {
  Start start;
  start.session = std::nullopt;
  start.run();
  ASSERT_TRUE(start
                  .write({recorded(base + "/workspaces"), recorded(base + "/workspaces/7"),
                          recorded(base + "/invitations")})
                  .ok);
  start.session = "tok";
  start.run();
  ASSERT_TRUE(start.sender.wait_for(3));
  core::Reply list = core::Reply::success_text(R"({"status":200,"body":""})");
  list.attached.push_back({{"body"}, "[\"list\"]"});
  start.sender.responders[0](std::move(list));

  // Two answers are still on their way: the page's ask is answered when both are in.
  std::optional<core::Reply> taken;
  ASSERT_TRUE(start_requests_handler("take_start_replies_cmd",
                                     core::Args::from_json(json::object()),
                                     [&](core::Reply r) { taken = std::move(r); }));
  EXPECT_FALSE(taken.has_value());
  start.sender.responders[1](core::Reply::failure("offline"));
  EXPECT_FALSE(taken.has_value());
  start.sender.responders[2](core::Reply::success_text(R"({"status":200,"body":"none"})"));
  ASSERT_TRUE(taken.has_value());
  ASSERT_TRUE(taken->ok);
  // The failed one is left out (the page sends it itself); the body stays attached, below its
  // reply's place.
  const json whole = json::parse(taken->json_text());
  ASSERT_EQ(whole["replies"].size(), 2U);
  json expected = page_request(base + "/workspaces", "Bearer tok");
  expected.erase("requestId");
  EXPECT_EQ(whole["replies"][0]["request"], expected);
  EXPECT_EQ(whole["replies"][0]["reply"]["body"], "[\"list\"]");
  EXPECT_EQ(whole["replies"][1]["request"]["url"], base + "/invitations");
  EXPECT_EQ(whole["replies"][1]["reply"]["body"], "none");
  ASSERT_EQ(taken->attached.size(), 1U);
  EXPECT_EQ(taken->attached[0].path, (std::vector<std::string>{"replies", "0", "reply", "body"}));

  // Taken once: neither a second ask nor the page's own request gets them again.
  const auto again = take_all();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->json_text(), R"({"replies":[]})");
  EXPECT_FALSE(ask(page_request(base + "/invitations", "Bearer tok")).has_value());
  reset_start_requests_for_test();
}

TEST(StartRequests, NothingLeavesWithoutAStoredSession) {
  Start start;
  start.session = std::nullopt;
  start.run();
  ASSERT_TRUE(start.write({recorded(base + "/workspaces")}).ok);
  start.run();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(start.sender.sent.empty());
  EXPECT_FALSE(ask(page_request(base + "/workspaces", "Bearer tok")).has_value());
  reset_start_requests_for_test();
}

}  // namespace
}  // namespace kelu::app
