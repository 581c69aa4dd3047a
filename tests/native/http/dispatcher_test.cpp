// The engine's commands as the dispatcher of the program hands them over.

#include <gtest/gtest.h>

#include <regex>

#include "app/dispatcher.hpp"
#include "http/peers.hpp"
#include "http/test_server.hpp"
#include "support/reply.hpp"

namespace kelu::test {
namespace {

std::future<core::Reply> invoke(std::string_view name, nlohmann::json args) {
  auto promise = std::make_shared<std::promise<core::Reply>>();
  auto future = promise->get_future();
  bool taken = app::invoke_handler(
      name, core::Args::from_json(std::move(args)),
      [promise](core::Reply r) { promise->set_value(test_support::parsed(std::move(r))); });
  EXPECT_TRUE(taken) << name;
  return future;
}

TEST(Dispatcher, SendAndCancelThroughTheCommandTable) {
  TestServer server([](const SeenRequest& req, Conn& c) {
    if (req.target == "/hang") {
      c.pause(std::chrono::milliseconds(10000));
      return;
    }
    c.write(http_response(201, "Created", {{"Content-Type", "application/json"}}, "{\"id\":7}"));
  });
  auto created = invoke("send_http_request", base_args(server.url("/items"), "post")).get();
  ASSERT_TRUE(created.ok) << created.error;
  EXPECT_EQ(created.value["status"], 201);
  EXPECT_EQ(created.value["statusText"], "Created");
  EXPECT_EQ(created.value["body"], "{\"id\":7}");
  EXPECT_EQ(created.value["contentType"], "application/json");
  // The reply text keeps the record's member order, headers last.
  ASSERT_TRUE(created.text);
  EXPECT_TRUE(std::regex_match(
      *created.text,
      std::regex(
          R"(\{"body":"\{\\"id\\":7\}","contentType":"application/json","status":201,)"
          R"("statusText":"Created","timeMs":[0-9.e+-]+,"sizeBytes":8,"headers":\{[^{}]*\}\})")))
      << *created.text;
  EXPECT_EQ(created.value["headers"]["content-type"], "application/json");

  auto args = base_args(server.url("/hang"));
  auto pending = invoke("send_http_request", args);
  while (server.count() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto cancelled = invoke("cancel_http_request", {{"requestId", args["requestId"]}}).get();
  EXPECT_TRUE(cancelled.ok);
  EXPECT_TRUE(cancelled.value.is_null());
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(pending.get().error, "RequestCancelled");

  auto missing = invoke("send_http_request", {{"requestId", "x"}, {"method", "GET"}}).get();
  EXPECT_EQ(missing.error,
            "invalid args `url` for command `send_http_request`: command send_http_request missing "
            "required key url");
  auto no_id = invoke("cancel_http_request", nlohmann::json::object()).get();
  EXPECT_EQ(no_id.error,
            "invalid args `requestId` for command `cancel_http_request`: command "
            "cancel_http_request missing required "
            "key requestId");
}

// Answers that are known before anything is sent still arrive after the dispatch has returned,
// from another thread.
TEST(Dispatcher, EarlyFailuresAreNeverAnsweredInsideTheDispatch) {
  auto with = [](nlohmann::json args, const char* key, nlohmann::json value) {
    args[key] = std::move(value);
    return args;
  };
  nlohmann::json no_url = base_args("http://127.0.0.1:9/");
  no_url.erase("url");
  const struct {
    nlohmann::json args;
    std::string error_start;
  } cases[] = {
      {no_url, "invalid args `url` for command `send_http_request`"},
      {base_args("ftp://127.0.0.1/file"), "NetworkError: URL scheme is not allowed"},
      {with(base_args("http://example.invalid/"), "customProxyUrl", "ftp://127.0.0.1:1"),
       "Unsupported proxy scheme 'ftp'"},
  };
  for (const auto& c : cases) {
    auto promise = std::make_shared<std::promise<std::pair<core::Reply, std::thread::id>>>();
    auto future = promise->get_future();
    bool taken = app::invoke_handler(
        "send_http_request", core::Args::from_json(c.args), [promise](core::Reply r) {
          promise->set_value({std::move(r), std::this_thread::get_id()});
        });
    ASSERT_TRUE(taken);
    auto [reply, thread] = future.get();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error.rfind(c.error_start, 0), 0u) << reply.error;
    EXPECT_NE(thread, std::this_thread::get_id()) << c.error_start;
  }
}

}  // namespace
}  // namespace kelu::test
