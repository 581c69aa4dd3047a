// One send against a scripted loopback origin: what goes on the wire and how the answer is
// shaped.

#include <gtest/gtest.h>

#include "http/engine.hpp"
#include "http/peers.hpp"
#include "http/test_server.hpp"

namespace kelu::test {
namespace {

using nlohmann::json;

// Answers every request with 200 and an empty body.
TestServer::Handler ok_handler() {
  return [](const SeenRequest&, Conn& c) { c.write(ok_text("")); };
}

// The bytes of a body go out unchanged, and an empty text counts as no body: both GET cases send
// no content-length, while DELETE with "gone" does.
TEST(Exchange, TextBodiesAreSentByteForByte) {
  TestServer server(ok_handler());
  struct Case {
    const char* method;
    json body;
    std::string sent;
    bool has_length;
  } cases[] = {
      {"POST", "a=1&b=\xC3\xA9", "a=1&b=\xC3\xA9", true},
      {"PUT", "{\"x\":1}", "{\"x\":1}", true},
      {"GET", "", "", false},
      {"GET", nullptr, "", false},
      {"DELETE", "gone", "gone", true},
  };
  for (const auto& c : cases) {
    auto args = base_args(server.url("/b"), c.method);
    // A null case leaves the member out altogether, which tells an absent body from the empty
    // string of the case before it.
    if (!c.body.is_null()) args["body"] = c.body;
    auto r = send(args);
    ASSERT_TRUE(r.ok) << r.error;
    // send() returns only after the answer, so the newest recorded request is the one just made.
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.sent);
    EXPECT_EQ(seen.has("content-length"), c.has_length) << c.method;
    // The engine adds no content type and never asks for 100-continue.
    EXPECT_FALSE(seen.has("content-type"));
    EXPECT_FALSE(seen.has("expect"));
  }
}

TEST(Exchange, LargeBodyIsSentWithoutExpect) {
  TestServer server(ok_handler());
  auto args = base_args(server.url(), "POST");
  // Some HTTP clients ask for 100-continue once a body is large, so the small bodies above would
  // not show it; 3 MiB is used to bring it out.
  args["body"] = std::string(3 * 1024 * 1024, 'x');
  args["headers"] = {{"Content-Type", "text/plain"}};
  ASSERT_TRUE(send(args).ok);
  auto seen = server.requests().back();
  EXPECT_FALSE(seen.has("expect"));
  EXPECT_EQ(seen.body.size(), 3u * 1024 * 1024);
  EXPECT_EQ(seen.header("content-type"), "text/plain");
}

TEST(Exchange, HeaderRules) {
  TestServer server(ok_handler());
  auto args = base_args(server.url());
  // JSON keys are case-sensitive, so "Kelu" and "kelu" are two members. The engine's own value
  // takes the place of the first, and the second is sent beside it.
  args["headers"] = {{"Kelu", "spoofed"}, {"kelu", "lower"}, {"X-Empty", ""}, {"X-Trace", "t-1"}};
  ASSERT_TRUE(send(args).ok);
  auto seen = server.requests().back();
  std::vector<std::string> kelu = seen.all("kelu");
  // Sorted because the order on the wire is not part of the rule; upper case sorts first, so
  // "Desktop-Client" precedes "lower".
  std::sort(kelu.begin(), kelu.end());
  EXPECT_EQ(kelu, (std::vector<std::string>{"Desktop-Client", "lower"}));
  // Presence is checked apart from the value, since a header sent with an empty value must not be
  // dropped.
  EXPECT_TRUE(seen.has("x-empty"));
  EXPECT_EQ(seen.header("x-empty"), "");
  EXPECT_EQ(seen.header("x-trace"), "t-1");
  EXPECT_EQ(seen.header("user-agent"), "Kelu-Desktop/1.0");
  // The engine does not offer compression by itself, in line with ResponseShaping, where a body
  // marked gzip comes back undecoded.
  EXPECT_FALSE(seen.has("accept-encoding"));

  args["headers"] = {{"User-Agent", "mine/2"}};
  ASSERT_TRUE(send(args).ok);
  // Comparing the whole list shows that the caller's agent replaces the default and is not sent
  // next to it.
  EXPECT_EQ(server.requests().back().all("user-agent"), std::vector<std::string>{"mine/2"});
}

TEST(Exchange, HeadersWithLineBreaksAreRefused) {
  TestServer server(ok_handler());
  // Covers CR LF and a bare LF in a value, a space in a name, and CR LF in a name. Each could
  // otherwise end a header line early or make it malformed.
  for (json headers : {json{{"X-A", "v\r\nInjected: 1"}}, json{{"X-A", "v\nx"}},
                       json{{"Bad Name", "v"}}, json{{"X-\r\nB", "v"}}}) {
    auto args = base_args(server.url());
    args["headers"] = headers;
    auto r = send(args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("NetworkError: invalid HTTP header", 0), 0u) << r.error;
  }
  // The refusal happens before anything is sent: the server has seen no request from the four
  // sends.
  EXPECT_EQ(server.count(), 0u);
}

TEST(Exchange, MethodsAsSent) {
  TestServer server(ok_handler());
  // Known methods are matched without regard to case and sent in upper case. A method outside the
  // known set, such as PURGE or trace, becomes GET and is not refused.
  struct Case {
    const char* given;
    const char* sent;
  } cases[] = {{"get", "GET"},   {"Get", "GET"},       {"post", "POST"}, {"Patch", "PATCH"},
               {"put", "PUT"},   {"delete", "DELETE"}, {"head", "HEAD"}, {"options", "OPTIONS"},
               {"PURGE", "GET"}, {"trace", "GET"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(send(base_args(server.url(), c.given)).ok) << c.given;
    EXPECT_EQ(server.requests().back().method, c.sent) << c.given;
  }
}

TEST(Exchange, MultipartParts) {
  TestServer server(ok_handler());
  auto dir = make_temp_dir("mp");
  // The length is given because the text starts with a zero byte, at which a plain literal would
  // end: two control bytes and seven letters make 9.
  write_file(dir / "a.bin", std::string("\x00\x01payload", 9));
  auto args = base_args(server.url(), "POST");
  // The odd case of the name checks that the caller's content type is found and dropped whatever
  // its spelling. If it stayed, the request would carry a type without the boundary.
  args["headers"] = {{"content-TYPE", "application/json"}};
  args["body"] = "ignored";
  // The kind is case-sensitive, so "File" is treated as text, and a text part without a value is
  // sent empty. A part may also be an array, read by position as kind, field name, value, file
  // path and file name.
  args["multipartParts"] = json::array({
      {{"kind", "text"}, {"fieldName", "name"}, {"value", "kelu"}},
      {{"kind", "File"}, {"fieldName", "capital"}, {"value", "still text"}},
      {{"kind", "text"}, {"fieldName", "nothing"}},
      json::array({"file", "upload", nullptr, (dir / "a.bin").string(), "  spaced.bin "}),
      {{"kind", "file"},
       {"fieldName", "unnamed"},
       {"filePath", (dir / "a.bin").string()},
       {"fileName", "  "}},
  });
  auto r = send(args);
  ASSERT_TRUE(r.ok) << r.error;
  auto seen = server.requests().back();
  std::string ct = seen.header("content-type");
  ASSERT_EQ(ct.rfind("multipart/form-data; boundary=", 0), 0u) << ct;
  EXPECT_EQ(seen.all("content-type").size(), 1u);
  const std::string& b = seen.body;
  // Parts take precedence over a plain body, which is not sent at all.
  EXPECT_EQ(b.find("ignored"), std::string::npos);
  EXPECT_NE(b.find("name=\"name\"\r\n\r\nkelu\r\n"), std::string::npos) << b;
  EXPECT_NE(b.find("name=\"capital\"\r\n\r\nstill text\r\n"), std::string::npos);
  EXPECT_NE(b.find("name=\"nothing\"\r\n\r\n\r\n"), std::string::npos);
  // A file name with other characters than spaces keeps its surrounding spaces, and the zero byte
  // of the file survives in the part.
  EXPECT_NE(b.find("name=\"upload\"; filename=\"  spaced.bin \"\r\nContent-Type: "
                   "application/octet-stream\r\n\r\n" +
                   std::string("\x00\x01payload", 9)),
            std::string::npos);
  // A file name of spaces alone counts as missing and becomes "file"; it is not taken from the
  // path, which ends in a.bin.
  EXPECT_NE(b.find("name=\"unnamed\"; filename=\"file\""), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The presence of the list, not its length, selects the form: an empty list still overrides both
// the body and the caller's content type.
TEST(Exchange, EmptyMultipartListStillSendsAForm) {
  TestServer server(ok_handler());
  auto args = base_args(server.url(), "POST");
  args["headers"] = {{"Content-Type", "text/plain"}};
  args["body"] = "ignored";
  args["multipartParts"] = json::array();
  ASSERT_TRUE(send(args).ok);
  auto seen = server.requests().back();
  EXPECT_EQ(seen.header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_EQ(seen.body.find("ignored"), std::string::npos);
}

TEST(Exchange, MultipartFileFailures) {
  TestServer server(ok_handler());
  auto dir = make_temp_dir("mpf");
  std::string missing = (dir / "missing.bin").string();
  // The first bad part in list order decides the error. The first and third cases hold the same
  // two faults in opposite order and so expect different messages; a path of spaces counts as
  // missing.
  struct Case {
    json parts;
    std::string error_start;
  } cases[] = {
      {json::array({{{"kind", "file"}, {"fieldName", "f"}, {"filePath", "   "}},
                    {{"kind", "file"}, {"fieldName", "g"}, {"filePath", missing}}}),
       "Multipart file path is missing"},
      {json::array({{{"kind", "file"}, {"fieldName", "f"}}}), "Multipart file path is missing"},
      {json::array({{{"kind", "file"}, {"fieldName", "f"}, {"filePath", missing}},
                    {{"kind", "file"}, {"fieldName", "g"}, {"filePath", "  "}}}),
       "Read file failed (" + missing + "): No such file or directory"},
      {json::array({{{"kind", "file"}, {"fieldName", "f"}, {"filePath", dir.string()}}}),
       "Read file failed (" + dir.string() + "): Is a directory"},
  };
  for (const auto& c : cases) {
    auto args = base_args(server.url(), "POST");
    args["multipartParts"] = c.parts;
    auto r = send(args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind(c.error_start, 0), 0u) << r.error;
  }
  // Files are read before the request goes out, so a failure leaves the server without a partial
  // form.
  EXPECT_EQ(server.count(), 0u);
  std::filesystem::remove_all(dir);
}

TEST(Exchange, ResponseShaping) {
  // Each target plays one odd answer. Several are written as raw text, where the exact status
  // line, repeated headers or chunk framing matter.
  TestServer server([](const SeenRequest& req, Conn& c) {
    if (req.target == "/reason") {
      c.write("HTTP/1.1 200 Everything Fine\r\nContent-Length: 2\r\n\r\nhi");
    } else if (req.target == "/203") {
      c.write(http_response(203, "X", {}, "", true));
    } else if (req.target == "/299") {
      c.write(http_response(299, "Custom", {}, "", true));
    } else if (req.target == "/headers") {
      c.write(
          "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Bin: caf\xC3\xA9\r\n"
          "X-Tab: a\tb\r\nContent-Type: application/json\r\nContent-Length: 0\r\n\r\n");
    } else if (req.target == "/204") {
      c.write("HTTP/1.1 204 No Content\r\n\r\n");
    } else if (req.target == "/bytes") {
      c.write(http_response(200, "OK", {{"Content-Encoding", "gzip"}}, "\x1F\x8B\x08ok\xFF"));
    } else if (req.target == "/chunked") {
      c.write(
          "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: "
          "chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    }
  });
  // Expects ok for every path, including the one that answers 500: an HTTP error status is still a
  // successful exchange.
  auto get = [&](const char* path) {
    auto r = send(base_args(server.url(path)));
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  };
  auto reason = get("/reason");
  // The status text comes from the code, not from the server: "Everything Fine" becomes "OK", 203
  // has no hyphen in its text, and the unlisted 299 gives an empty one.
  EXPECT_EQ(reason["statusText"], "OK");
  EXPECT_EQ(reason["body"], "hi");
  // The server sent no content type here, so this is the fallback.
  EXPECT_EQ(reason["contentType"], "text/plain");
  EXPECT_GT(reason["timeMs"].get<double>(), 0.0);
  EXPECT_EQ(get("/203")["statusText"], "Non Authoritative Information");
  auto s299 = get("/299");
  EXPECT_EQ(s299["status"], 299);
  EXPECT_EQ(s299["statusText"], "");
  auto headers = get("/headers");
  // When a header name repeats, the last value wins.
  EXPECT_EQ(headers["headers"]["set-cookie"], "b=2");
  // In the order the server first sent each name, a repeated one in its first place.
  auto ordered = send(base_args(server.url("/headers")));
  // Parsed into ordered_json because the plain json type sorts its keys, which would hide the
  // order being tested.
  const auto whole = nlohmann::ordered_json::parse(ordered.json_text());
  std::vector<std::string> names;
  for (const auto& [name, value] : whole["headers"].items()) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"set-cookie", "x-tab", "content-type", "content-length"}));
  // A header whose value has bytes outside ASCII is left out of the record, while a tab inside a
  // value is kept.
  EXPECT_FALSE(headers["headers"].contains("x-bin"));
  EXPECT_EQ(headers["headers"]["x-tab"], "a\tb");
  EXPECT_EQ(headers["contentType"], "application/json");
  auto empty = get("/204");
  EXPECT_EQ(empty["body"], "");
  EXPECT_EQ(empty["sizeBytes"], 0);
  auto bytes = get("/bytes");
  // The size counts bytes as received and the body is text: 0x8B and 0xFF are not valid UTF-8, so
  // each becomes the three-byte replacement character. Six bytes on the wire give ten in the body.
  EXPECT_EQ(bytes["sizeBytes"], 6);
  EXPECT_EQ(bytes["body"], "\x1F\xEF\xBF\xBD\x08ok\xEF\xBF\xBD");
  auto chunked = get("/chunked");
  EXPECT_EQ(chunked["status"], 500);
  EXPECT_EQ(chunked["body"], "abcde");
  // Chunks of 3 and 2 bytes are joined, and their framing is not counted.
  EXPECT_EQ(chunked["sizeBytes"], 5);
}

TEST(Exchange, UnsafeUrlCharactersAreEncoded) {
  TestServer server(ok_handler());
  ASSERT_TRUE(send(base_args(server.url("/a b/caf\xC3\xA9?q=x y&r=\"1\"#frag"))).ok);
  // Spaces, quotes and non-ASCII bytes are percent-encoded, separators such as ? and & stay as
  // they are, and the fragment is not sent.
  EXPECT_EQ(server.requests().back().target, "/a%20b/caf%C3%A9?q=x%20y&r=%221%22");
}

TEST(Exchange, TransportFailuresAreNetworkErrors) {
  // free_port() closes its socket again, so the first case meets a port with no listener.
  std::uint16_t closed = free_port();
  struct Case {
    std::string url;
    std::string start;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed) + "/", "NetworkError: "},
      {"ftp://127.0.0.1/", "NetworkError: URL scheme is not allowed"},
      {"not a url", "NetworkError: invalid URL"},
      {"127.0.0.1:8080/x", "NetworkError: invalid URL"},
  };
  for (const auto& c : cases) {
    auto r = send(base_args(c.url));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind(c.start, 0), 0u) << r.error;
  }
}

TEST(Exchange, RedirectsFollowTheirRules) {
  // Declared before the server because the handler refers to it, so it is also destroyed after the
  // server. It is filled in before the first send, as /away needs its URL.
  std::unique_ptr<TestServer> other;
  TestServer server([&](const SeenRequest& req, Conn& c) {
    const std::string& t = req.target;
    if (t == "/302") {
      c.write(http_response(302, "Found", {{"Location", "/final"}}, "moved"));
    } else if (t == "/303") {
      c.write(http_response(303, "See Other", {{"Location", "/final"}}, ""));
    } else if (t == "/307") {
      c.write(http_response(307, "Temporary Redirect", {{"Location", "/final"}}, ""));
    } else if (t == "/away") {
      c.write(http_response(302, "Found", {{"Location", other->url("/final", "localhost")}}, ""));
    } else if (t == "/ftp") {
      c.write(http_response(302, "Found", {{"Location", "ftp://127.0.0.1/x"}}, ""));
    } else if (t == "/loop") {
      c.write(http_response(302, "Found", {{"Location", "/loop"}}, ""));
    } else {
      c.write(ok_text("final"));
    }
  });
  other =
      std::make_unique<TestServer>([](const SeenRequest&, Conn& c) { c.write(ok_text("other")); });

  // After 302 or 303 the method becomes GET and the body is dropped, except that HEAD stays HEAD.
  // 307 repeats the method and the body unchanged.
  struct Case {
    const char* path;
    const char* method;
    const char* final_method;
    std::string final_body;
  } cases[] = {{"/302", "POST", "GET", ""},
               {"/303", "PUT", "GET", ""},
               {"/307", "POST", "POST", "data"},
               {"/302", "HEAD", "HEAD", ""}};
  for (const auto& c : cases) {
    auto args = base_args(server.url(c.path), c.method);
    args["body"] = "data";
    args["headers"] = {{"Content-Type", "text/plain"}};
    auto r = send(args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["status"], 200);
    auto last = server.requests().back();
    EXPECT_EQ(last.target, "/final");
    EXPECT_EQ(last.method, c.final_method) << c.path;
    EXPECT_EQ(last.body, c.final_body) << c.path;
    // The content type describes the body, so it must go when the body goes and stay when it
    // stays.
    EXPECT_EQ(last.has("content-type"), c.final_body == "data") << c.path;
    EXPECT_EQ(last.header("kelu"), "Desktop-Client");
  }

  auto args = base_args(server.url("/away"));
  args["headers"] = {{"Authorization", "Bearer secret"}, {"X-Keep", "1"}};
  auto r = send(args);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["body"], "other");
  auto away = other->requests().back();
  // Credentials must not follow a redirect to another origin, while ordinary headers do.
  EXPECT_FALSE(away.has("authorization"));
  EXPECT_EQ(away.header("x-keep"), "1");

  auto ftp = send(base_args(server.url("/ftp")));
  EXPECT_EQ(ftp.error.rfind("NetworkError: redirect to an unsupported address", 0), 0u)
      << ftp.error;
  // /loop points to itself, so only the engine's own redirect limit ends this send.
  auto loop = send(base_args(server.url("/loop")));
  EXPECT_EQ(loop.error.rfind("NetworkError: too many redirects", 0), 0u) << loop.error;
}

// Shortens the time limit for one test. The engine settings are shared by the process, so they are
// saved first and put back afterwards; otherwise later tests would run with 400 ms.
class TimeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = http::engine_settings();
    auto s = saved_;
    s.total_timeout_ms = 400;
    http::set_engine_settings(s);
  }
  void TearDown() override { http::set_engine_settings(saved_); }
  http::EngineSettings saved_;
};

// The servers pause for 3000 ms against a limit of 400 ms. The stage decides the wording: a
// time-out before the head is a NetworkError, one while reading the body has no such prefix.
TEST_F(TimeLimit, CoversTheHeadAndTheBody) {
  TestServer server([](const SeenRequest& req, Conn& c) {
    if (req.target == "/slow-head") {
      c.pause(std::chrono::milliseconds(3000));
      c.write(ok_text("late"));
    } else if (req.target == "/slow-body") {
      // Ten bytes are promised and three sent, so the client has the head and waits for the other
      // seven.
      c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
      c.pause(std::chrono::milliseconds(3000));
    } else {
      c.write("HTTP/1.1 302 Found\r\nLocation: /slow-head\r\nContent-Length: 0\r\n\r\n");
    }
  });
  auto head = send(base_args(server.url("/slow-head")));
  EXPECT_FALSE(head.ok);
  EXPECT_EQ(head.error.rfind("NetworkError: ", 0), 0u) << head.error;
  EXPECT_NE(head.error.find("timed out"), std::string::npos) << head.error;
  auto body = send(base_args(server.url("/slow-body")));
  EXPECT_FALSE(body.ok);
  EXPECT_EQ(body.error.find("NetworkError"), std::string::npos) << body.error;
  EXPECT_NE(body.error.find("timed out"), std::string::npos) << body.error;
  // The redirect itself is answered at once, so the limit runs out on the second request, to
  // /slow-head.
  auto redirected = send(base_args(server.url("/redirect")));
  EXPECT_EQ(redirected.error.rfind("NetworkError: ", 0), 0u) << redirected.error;
}

TEST(Exchange, ManyConcurrentSendsShareTheEngine) {
  // The target is echoed as the body, so an answer delivered to the wrong request shows up as a
  // wrong number.
  TestServer server([](const SeenRequest& req, Conn& c) { c.write(ok_text(req.target)); });
  std::vector<std::future<core::Reply>> pending;
  // All sends are started before the first wait; waiting inside this loop would make them run one
  // after another.
  for (int i = 0; i < 200; ++i)
    pending.push_back(send_async(base_args(server.url("/" + std::to_string(i)))));
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(pending[i].wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto r = pending[i].get();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["body"], "/" + std::to_string(i));
  }
}

// Each send waits for its answer, so the connection is free again before the next one starts.
// Twenty requests over one connection show that it is kept between sends.
TEST(Exchange, ConnectionsAreReused) {
  TestServer server([](const SeenRequest&, Conn& c) { c.write(ok_text("x")); });
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(send(base_args(server.url())).ok);
  EXPECT_EQ(server.count(), 20u);
  EXPECT_EQ(server.connections(), 1u);
}

}  // namespace
}  // namespace kelu::test
