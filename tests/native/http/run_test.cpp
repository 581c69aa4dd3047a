// The request run: cancellation, the direct retry after a failed system-proxy attempt, the
// client-address lookup with its cache, and the log entry.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/build_settings.hpp"
#include "core/store_paths.hpp"
#include "http/environment.hpp"
#include "http/peers.hpp"
#include "http/run.hpp"
#include "http/test_server.hpp"

namespace kelu::test {
namespace {

using nlohmann::json;

// The log file of this process (the path cell takes its first value only).
const std::filesystem::path& log_file() {
  // The lambda runs once, on the first call. It returns the path read back from the cell and not
  // `file`, because a value set earlier in the process would win and the log would be written
  // there.
  static std::filesystem::path p = [] {
    auto dir = make_temp_dir("log");
    auto file = dir / "request_logs.jsonl";
    core::request_log_path().set(file);
    return *core::request_log_path().get();
  }();
  return p;
}

// Reads the whole file again on each call, one JSON object per line. The file is shared by all
// tests in the process, so they compare sizes before and after or look at the last entry, which
// needs at least one logged send.
std::vector<json> log_lines() {
  std::vector<json> out;
  std::ifstream in(log_file());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(json::parse(line));
  }
  return out;
}

// Treats a missing key and an explicit null alike. The contains check must come first, because
// operator[] on a const object may not be used with a key that is not there.
bool absent(const json& entry, const char* key) {
  return !entry.contains(key) || entry[key].is_null();
}

// A stand-in for the system proxy of this process (HTTP_PROXY names its port). It answers the
// address lookup itself and every other request with `status`, or hangs up when it is 0.
struct FakeSystemProxy {
  // The test thread sets these flags while connection threads read them, hence the atomics. They
  // are declared before `server`, so they are destroyed after it has joined its threads.
  std::atomic<int> status{200};
  std::atomic<int> lookups{0};
  std::atomic<bool> hang{false};
  std::atomic<bool> short_body{false};
  TestServer server{[this](const SeenRequest& req, Conn& c) {
                      // Tested before the failure modes, so an address lookup is answered and
                      // counted whatever the other flags say. Its address differs from the one
                      // ip_server gives, which shows the route a lookup took.
                      if (req.target.find("/ip") != std::string::npos) {
                        lookups.fetch_add(1);
                        c.write(ok_text("198.51.100.2\n"));
                        return;
                      }
                      // Holds the request for 3 s without an answer, time enough for a test to
                      // cancel it, then hangs up.
                      if (hang.load()) {
                        c.pause(std::chrono::milliseconds(3000));
                        c.close_after();
                        return;
                      }
                      // Promises 10 bytes, sends 3 and closes, so the client gets a good head and
                      // then a body that is cut off.
                      if (short_body.load()) {
                        c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
                        c.close_after();
                        return;
                      }
                      int s = status.load();
                      // Closing without writing anything gives the client a failed exchange with
                      // no status at all.
                      if (s == 0) {
                        c.close_after();
                        return;
                      }
                      c.write(http_response(s, "Proxy", {}, "from proxy"));
                    },
                    system_proxy_port()};
};

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log path has to be in place before the first logged send. The address cache outlives a
    // single test, so it is emptied to make lookup counts start from a known state.
    log_file();
    http::reset_client_ip_cache_for_test();
    saved_ = core::build_settings();
    auto s = saved_;
    s.public_ip_url = ip_server.url("/ip");
    core::set_build_settings(s);
  }
  // Build settings are process-wide, and public_ip_url names a server that goes away with this
  // fixture.
  void TearDown() override { core::set_build_settings(saved_); }

  std::string ip_answer = "203.0.113.7";
  // Guards ip_answer, which tests change while ip_server threads may read it. Both stand before
  // ip_server so that they outlive those threads.
  std::mutex ip_mutex;
  TestServer ip_server{[this](const SeenRequest&, Conn& c) {
    std::lock_guard lock(ip_mutex);
    c.write(ok_text(ip_answer));
  }};
  TestServer origin{[](const SeenRequest& req, Conn& c) {
    // Never answers. Its 10 s are longer than the 5 s limit in wait(), so a run that ends in time
    // was ended by the cancel and not by the origin.
    if (req.target == "/hang") {
      c.pause(std::chrono::milliseconds(10000));
      return;
    }
    if (req.target == "/slow") {
      c.pause(std::chrono::milliseconds(800));
    }
    // Declares 8 bytes and sends them as "first" (5) and "end" (3) with a gap of 800 ms, which
    // leaves room to act in the middle of the body.
    if (req.target == "/slow-body") {
      c.write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nfirst");
      c.pause(std::chrono::milliseconds(800));
      c.write("end");
      return;
    }
    c.write(ok_text("origin"));
  }};
  core::BuildSettings saved_;
};

// Bounds the wait, so a cancel that has no effect fails the assertion here instead of passing
// unnoticed.
std::future_status wait(std::future<core::Reply>& f) { return f.wait_for(std::chrono::seconds(5)); }

TEST_F(Run, CancelWhileConnecting) {
  // A server that accepts but never speaks TLS: the send is stuck in its handshake.
  TestServer silent([](const SeenRequest&, Conn&) {});
  auto args = base_args("https://127.0.0.1:" + std::to_string(silent.port()) + "/");
  auto f = send_async(args);
  // No request is ever recorded during a stuck handshake, so there is no counter to poll and a
  // fixed delay gives the send time to get that far.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // An empty optional means that the cancel call itself had no error. The outcome of the run
  // arrives through the future.
  EXPECT_EQ(http::cancel_http_request(args["requestId"]), std::nullopt);
  ASSERT_EQ(wait(f), std::future_status::ready);
  EXPECT_EQ(f.get().error, "RequestCancelled");
}

TEST_F(Run, CancelWhileWaitingForTheHead) {
  auto args = base_args(origin.url("/hang"));
  auto f = send_async(args);
  while (origin.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The origin records a request before its handler runs, so a count above zero means the request
  // was sent and no head has come back yet.
  http::cancel_http_request(args["requestId"]);
  ASSERT_EQ(wait(f), std::future_status::ready);
  EXPECT_EQ(f.get().error, "RequestCancelled");
  // The run has left the registry.
  auto guard = http::cancel_registry().mutex.lock();
  EXPECT_EQ(http::cancel_registry().flags.count(args["requestId"]), 0u);
}

TEST_F(Run, TheWatcherSeesAFlagSetWithoutAWakeUp) {
  auto args = base_args(origin.url("/hang"));
  auto f = send_async(args);
  while (origin.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    auto& reg = http::cancel_registry();
    auto guard = reg.mutex.lock();
    // at() relies on the id being registered already, which holds because the request has reached
    // the origin.
    reg.flags.at(args["requestId"])->store(true);  // no wake-up: only the 25 ms poll can see it
  }
  ASSERT_EQ(wait(f), std::future_status::ready);
  EXPECT_EQ(f.get().error, "RequestCancelled");
}

TEST_F(Run, CancelDuringTheBodyIsNotNoticed) {
  auto args = base_args(origin.url("/slow-body"));
  auto f = send_async(args);
  while (origin.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // After 200 ms the head and "first" are out and "end" is still about 600 ms away, so the cancel
  // falls inside the body.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  http::cancel_http_request(args["requestId"]);
  auto r = f.get();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["body"], "firstend");
}

TEST_F(Run, CancelOfUnknownIdsIsNull) {
  // Cancelling an id with no run is not an error, and asking again gives the same result, so
  // callers may cancel late or twice.
  EXPECT_EQ(http::cancel_http_request("never-sent"), std::nullopt);
  EXPECT_EQ(http::cancel_http_request("never-sent"), std::nullopt);
}

TEST_F(Run, SameIdTwiceOnlyTheSecondCanBeCancelled) {
  auto first = base_args(origin.url("/slow"));
  auto second = base_args(origin.url("/hang"));
  // The registry holds one flag per id, so the second run's entry takes the place of the first.
  // Waiting for each request to arrive before going on fixes that order.
  second["requestId"] = first["requestId"];
  auto f1 = send_async(first);
  while (origin.count() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto f2 = send_async(second);
  while (origin.count() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  http::cancel_http_request(first["requestId"]);
  ASSERT_EQ(wait(f2), std::future_status::ready);
  EXPECT_EQ(f2.get().error, "RequestCancelled");
  // The first run has lost its way to be cancelled, so it finishes normally once the 800 ms of
  // "/slow" are over.
  auto r1 = f1.get();
  EXPECT_TRUE(r1.ok) << r1.error;
}

TEST_F(Run, PoisonedRegistry) {
  auto& reg = http::cancel_registry();
  // The registry is shared by the whole process, so the flag is cleared again before the checks
  // that follow and before other tests run.
  reg.mutex.set_poisoned_for_test(true);
  auto before = log_lines().size();
  auto args = base_args(origin.url("/"));
  args["logRequest"] = true;
  // The run needs the registry before it does anything else: with a poisoned lock it fails without
  // contacting the origin and without a log entry, even though logging was asked for.
  auto r = send(args);
  EXPECT_EQ(r.error, "Cancel registry lock poisoned");
  EXPECT_EQ(http::cancel_http_request("x"), "Cancel registry lock poisoned");
  reg.mutex.set_poisoned_for_test(false);
  EXPECT_EQ(origin.count(), 0u);
  EXPECT_EQ(log_lines().size(), before);

  // Poisoned while the send runs: the answer is replaced and nothing is logged.
  auto slow = base_args(origin.url("/slow"));
  slow["logRequest"] = true;
  auto f = send_async(slow);
  while (origin.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Set while "/slow" is still pausing, after the run registered itself. The run uses the registry
  // once more when it ends, and that failure wins over the good answer.
  reg.mutex.set_poisoned_for_test(true);
  auto late = f.get();
  reg.mutex.set_poisoned_for_test(false);
  EXPECT_EQ(late.error, "Cancel registry lock poisoned");
  EXPECT_EQ(log_lines().size(), before);
}

TEST_F(Run, LocalTargetsGoDirectWhateverTheProxySettings) {
  FakeSystemProxy proxy;
  auto args = base_args("http://localhost:" + std::to_string(origin.port()) + "/");
  args["useSystemProxy"] = true;
  // This text would be rejected if it were parsed. The send succeeds, so for a local target the
  // custom proxy is not even looked at.
  args["customProxyUrl"] = "not a url";
  auto r = send(args);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["body"], "origin");
  EXPECT_EQ(proxy.server.count(), 0u);
}

TEST_F(Run, SystemProxyFallbackByStatus) {
  if (!test_host_available()) GTEST_SKIP() << "needs root for the test host name";
  FakeSystemProxy proxy;
  // Status 0 makes the fake proxy hang up. Besides that, only 407, 408, 502, 503 and 504 lead to a
  // direct retry; 500 and 404 are passed on as the target's own answers.
  struct Case {
    int status;
    bool retried;
  } cases[] = {{407, true}, {408, true},  {502, true},  {503, true}, {504, true},
               {0, true},   {500, false}, {404, false}, {200, false}};
  for (const auto& c : cases) {
    proxy.status = c.status;
    auto before = origin.count();
    auto args =
        base_args("http://" + std::string(test_host) + ":" + std::to_string(origin.port()) + "/");
    args["useSystemProxy"] = true;
    args["logRequest"] = true;
    auto r = send(args);
    ASSERT_TRUE(r.ok) << c.status << ": " << r.error;
    auto entry = log_lines().back();
    if (c.retried) {
      EXPECT_EQ(r.value["body"], "origin") << c.status;
      EXPECT_EQ(origin.count(), before + 1) << c.status;
      // The entry describes the attempt that produced the answer, so after a retry it says that no
      // proxy was used.
      EXPECT_FALSE(entry["useProxy"].get<bool>()) << c.status;
    } else {
      EXPECT_EQ(r.value["status"], c.status);
      EXPECT_EQ(r.value["body"], "from proxy");
      EXPECT_EQ(origin.count(), before) << c.status;
      EXPECT_TRUE(entry["useProxy"].get<bool>()) << c.status;
    }
  }
}

TEST_F(Run, NoFallbackForOtherFailures) {
  if (!test_host_available()) GTEST_SKIP() << "needs root for the test host name";
  FakeSystemProxy proxy;
  std::string target =
      "http://" + std::string(test_host) + ":" + std::to_string(origin.port()) + "/";

  // The proxy delivers a good head and then a short body. The exchange has got past the head by
  // then, so the failure is reported as it is, without a direct retry.
  proxy.short_body = true;
  auto args = base_args(target);
  args["useSystemProxy"] = true;
  auto body = send(args);
  EXPECT_FALSE(body.ok);
  EXPECT_EQ(body.error.find("NetworkError"), std::string::npos) << body.error;
  proxy.short_body = false;

  // The blank file path makes the request impossible to build. That has nothing to do with the
  // proxy, so the message must come through unchanged.
  auto file = base_args(target, "POST");
  file["useSystemProxy"] = true;
  file["multipartParts"] = json::array({{{"kind", "file"}, {"fieldName", "f"}, {"filePath", " "}}});
  EXPECT_EQ(send(file).error, "Multipart file path is missing");

  // Nothing listens on this port, so connecting fails. The custom proxy takes precedence over the
  // system one, and its failure is final.
  std::uint16_t closed = free_port();
  auto custom = base_args(target);
  custom["useSystemProxy"] = true;
  custom["customProxyUrl"] = "http://127.0.0.1:" + std::to_string(closed);
  auto c = send(custom);
  EXPECT_EQ(c.error.rfind("NetworkError: ", 0), 0u) << c.error;

  proxy.hang = true;
  auto hang = base_args(target);
  hang["useSystemProxy"] = true;
  hang["logRequest"] = true;
  // Earlier sends in this test have already been counted, so the loop below waits for the count to
  // move and not for it to leave zero.
  auto seen = proxy.server.count();
  auto f = send_async(hang);
  while (proxy.server.count() == seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  http::cancel_http_request(hang["requestId"]);
  ASSERT_EQ(wait(f), std::future_status::ready);
  EXPECT_EQ(f.get().error, "RequestCancelled");
  auto entry = log_lines().back();
  EXPECT_EQ(entry["error"], "RequestCancelled");
  // Covers all four failures at once: none of them reached the origin directly.
  EXPECT_EQ(origin.count(), 0u);
}

TEST_F(Run, LogEntryFields) {
  // The lower-case method shows that the log stores it in upper case. The failed send below does
  // the same with "Post".
  auto ok = base_args(origin.url("/?q=1"), "get");
  ok["logRequest"] = true;
  auto r = send(ok);
  ASSERT_TRUE(r.ok);
  auto e = log_lines().back();
  EXPECT_EQ(e["method"], "GET");
  EXPECT_EQ(e["url"], origin.url("/?q=1"));
  EXPECT_EQ(e["status"], 200);
  EXPECT_EQ(e["statusText"], "OK");
  // The body is "origin", 6 bytes.
  EXPECT_EQ(e["sizeBytes"], 6);
  EXPECT_DOUBLE_EQ(e["timeMs"].get<double>(), r.value["timeMs"].get<double>());
  EXPECT_FALSE(e["useProxy"].get<bool>());
  EXPECT_EQ(e["clientIp"], "203.0.113.7");
  EXPECT_TRUE(absent(e, "error"));

  // Connecting to a port without a listener gives a run with no answer: status 0, an empty status
  // text and size 0, but still a measured time and the same error text the caller gets.
  auto failed = base_args("http://127.0.0.1:" + std::to_string(free_port()) + "/x", "Post");
  failed["logRequest"] = true;
  auto f = send(failed);
  ASSERT_FALSE(f.ok);
  auto fe = log_lines().back();
  EXPECT_EQ(fe["method"], "POST");
  EXPECT_EQ(fe["status"], 0);
  EXPECT_EQ(fe["statusText"], "");
  EXPECT_EQ(fe["sizeBytes"], 0);
  EXPECT_FALSE(fe["useProxy"].get<bool>());
  EXPECT_EQ(fe["error"], f.error);
  EXPECT_GT(fe["timeMs"].get<double>(), 0.0);

  // Nothing here asks for logging, so the number of lines must stay the same.
  auto quiet = base_args(origin.url("/"));
  auto count = log_lines().size();
  ASSERT_TRUE(send(quiet).ok);
  EXPECT_EQ(log_lines().size(), count);
}

TEST_F(Run, ClientAddressCache) {
  // Sends one logged request and returns its log entry. The sends in this test run one after
  // another, so the last line belongs to the send just made.
  auto logged = [&](const std::string& url, bool proxy) {
    auto args = base_args(url);
    args["logRequest"] = true;
    args["useSystemProxy"] = proxy;
    auto r = send(args);
    EXPECT_TRUE(r.ok) << r.error;
    return log_lines().back();
  };
  auto e1 = logged(origin.url("/"), false);
  auto e2 = logged(origin.url("/"), false);
  // Two direct sends cost one lookup, so the second address came from the cache.
  EXPECT_EQ(ip_server.count(), 1u);
  EXPECT_EQ(e1["clientIp"], "203.0.113.7");
  EXPECT_EQ(e2["clientIp"], "203.0.113.7");

  if (test_host_available()) {
    FakeSystemProxy proxy;
    std::string remote =
        "http://" + std::string(test_host) + ":" + std::to_string(origin.port()) + "/";
    auto p1 = logged(remote, true);  // looked up through the proxy
    EXPECT_EQ(p1["clientIp"], "198.51.100.2");
    // The cache keeps a single entry tied to its route. Going proxy, direct, proxy therefore looks
    // up each time: 2 lookups through the proxy, and 2 at ip_server counting the one made at the
    // top.
    logged(origin.url("/"), false);  // direct again: replaces the cached entry
    auto p2 = logged(remote, true);
    EXPECT_EQ(p2["clientIp"], "198.51.100.2");
    EXPECT_EQ(proxy.lookups.load(), 2);
    EXPECT_EQ(ip_server.count(), 2u);
  }

  http::reset_client_ip_cache_for_test();
  // A private address and a blank answer both count as no address, so the entry has no clientIp.
  for (std::string answer : {"192.168.1.4", "   "}) {
    {
      std::lock_guard lock(ip_mutex);
      ip_answer = answer;
    }
    // Two sends add two lookups here, where a usable address would have added one.
    auto before = ip_server.count();
    auto e = logged(origin.url("/"), false);
    EXPECT_TRUE(absent(e, "clientIp")) << answer;
    logged(origin.url("/"), false);
    EXPECT_EQ(ip_server.count(), before + 2) << "a missing address is never cached";
  }

  // A poisoned cache lock must not fail the send or lose the address: the lookup is made afresh
  // and its answer is logged.
  http::client_ip_cache_lock().set_poisoned_for_test(true);
  {
    std::lock_guard lock(ip_mutex);
    ip_answer = "203.0.113.9";
  }
  auto e = logged(origin.url("/"), false);
  http::client_ip_cache_lock().set_poisoned_for_test(false);
  EXPECT_EQ(e["clientIp"], "203.0.113.9");
}

}  // namespace
}  // namespace kelu::test
