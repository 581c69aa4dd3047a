// The engine's commands as the dispatcher of the program hands them over.

#include <gtest/gtest.h>

#include <regex>

#include "app/dispatcher.hpp"
#include "core/reply_bodies.hpp"
#include "http/peers.hpp"
#include "http/records.hpp"
#include "http/test_server.hpp"
#include "support/reply.hpp"

namespace kelu::test {
namespace {

// Runs a command by name through the dispatcher and turns its callback into a future. The promise
// is shared with the callback, so it stays alive when the answer comes after this function has
// returned.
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
      // Nothing is written for /hang, and the pause is twice the 5 seconds waited for the
      // cancelled answer below, so an answer in time can only come from the cancel.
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
  // The body travels beside the text, which keeps the record's member order, headers last.
  ASSERT_TRUE(created.text);
  // The record text leaves the body out and the attachment names the member it belongs to.
  // json_text() joins the two again, which is why "id" is absent from the text but present in the
  // whole.
  ASSERT_EQ(created.attached.size(), 1U);
  EXPECT_EQ(created.attached[0].path, std::vector<std::string>{"body"});
  EXPECT_EQ(created.attached[0].value, "{\"id\":7}");
  EXPECT_EQ(created.text->find("id"), std::string::npos);
  const std::string whole = created.json_text();
  // regex_match must cover the whole string, so an added, missing or reordered member fails here.
  // Only the time and the headers may vary; sizeBytes is 8 because {"id":7} is eight bytes.
  EXPECT_TRUE(std::regex_match(
      whole,
      std::regex(
          R"(\{"body":"\{\\"id\\":7\}","contentType":"application/json","status":201,)"
          R"("statusText":"Created","timeMs":[0-9.e+-]+,"sizeBytes":8,"headers":\{[^{}]*\}\})")))
      << whole;
  EXPECT_EQ(created.value["headers"]["content-type"], "application/json");

  auto args = base_args(server.url("/hang"));
  // The first send made the request count 1, so a count of 2 shows that /hang has reached the
  // server. Cancelling sooner could test a request that is not yet on the wire.
  auto pending = invoke("send_http_request", args);
  while (server.count() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto cancelled = invoke("cancel_http_request", {{"requestId", args["requestId"]}}).get();
  EXPECT_TRUE(cancelled.ok);
  // A successful cancel carries no value; the outcome of the cancelled request itself arrives
  // through its own reply, as an error.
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
  // Takes the arguments by value, so each case gets its own changed copy.
  auto with = [](nlohmann::json args, const char* key, nlohmann::json value) {
    args[key] = std::move(value);
    return args;
  };
  nlohmann::json no_url = base_args("http://127.0.0.1:9/");
  no_url.erase("url");
  // One case for each early check: a missing argument, a URL scheme that is refused, and a proxy
  // scheme that is refused. Only the start of the error is compared, which leaves the rest of the
  // wording free.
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
    // invoke() is not used here because the thread id has to be read inside the callback, while
    // the answering thread is still running it.
    auto promise = std::make_shared<std::promise<std::pair<core::Reply, std::thread::id>>>();
    auto future = promise->get_future();
    bool taken = app::invoke_handler(
        "send_http_request", core::Args::from_json(c.args), [promise](core::Reply r) {
          promise->set_value({std::move(r), std::this_thread::get_id()});
        });
    ASSERT_TRUE(taken);
    auto [reply, thread] = future.get();
    EXPECT_FALSE(reply.ok);
    // rfind with position 0 can match only at the start, so the result is 0 exactly when the error
    // begins with the expected text.
    EXPECT_EQ(reply.error.rfind(c.error_start, 0), 0u) << reply.error;
    EXPECT_NE(thread, std::this_thread::get_id()) << c.error_start;
  }
}

// A large body may be left with the host for the page to read through the asset scheme; a small
// one, or a caller that does not ask, gets the whole body in the reply as ever.
TEST(Dispatcher, LargeBodiesAreHeldForThePageWhenAsked) {
  // The body is 100 bytes over the threshold, enough to be held. The six bytes replaced next are a
  // quote, a two-byte letter, a quote, a line break and a backslash, so the length stays the same
  // while the body gains characters that JSON must escape or keep as UTF-8.
  std::string big(http::stream_body_threshold + 100, 'a');
  big.replace(10, 6, "\"\xC3\xA9\"\n\\");
  TestServer server([&big](const SeenRequest& req, Conn& c) {
    const std::string body = req.target == "/big" ? big : std::string("{\"small\":true}");
    c.write(http_response(200, "OK", {{"Content-Type", "application/json"}}, body));
  });
  const struct {
    std::string path;
    nlohmann::json stream;  // null: the member is left out
    bool held;
  } cases[] = {
      {"/big", true, true},
      {"/big", false, false},
      {"/big", nullptr, false},
      {"/small", true, false},
  };
  for (const auto& c : cases) {
    auto args = base_args(server.url(c.path));
    // Asking, refusing and leaving the member out are three separate inputs; the last two must
    // give the same result.
    if (!c.stream.is_null()) args["streamLargeBody"] = c.stream;
    auto reply = invoke("send_http_request", args).get();
    ASSERT_TRUE(reply.ok) << reply.error;
    const std::string expected = c.path == "/big" ? big : "{\"small\":true}";
    // The size is that of the full body even when the body member is left empty.
    EXPECT_EQ(reply.value["sizeBytes"], expected.size()) << c.path;
    // A body in the reply and a stream token exclude each other, so the remaining checks are for
    // held bodies only.
    if (!c.held) {
      EXPECT_EQ(reply.value["body"], expected) << c.path << " " << c.stream;
      EXPECT_FALSE(reply.value.contains("bodyStream"));
      continue;
    }
    EXPECT_EQ(reply.value["body"], "");
    ASSERT_TRUE(reply.value["bodyStream"].is_string());
    // Appended after the headers, so the record's own members keep their order.
    EXPECT_TRUE(std::regex_search(
        *reply.text, std::regex(R"("headers":\{[^{}]*\},"bodyStream":"[0-9a-f]{64}"\}$)")))
        << *reply.text;
    const std::string token = reply.value["bodyStream"];
    // The token works once: the first take hands over the body byte for byte and removes it, and a
    // second take with the same token finds nothing.
    EXPECT_EQ(core::reply_bodies().take(token), expected);
    EXPECT_EQ(core::reply_bodies().take(token), std::nullopt);
  }
}

}  // namespace
}  // namespace kelu::test
