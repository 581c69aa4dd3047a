// Real proxies and a real HTTP/2 origin on loopback: tinyproxy with BasicAuth, microsocks with
// credentials (socks5 and socks5h), stunnel in front of tinyproxy as an HTTPS proxy, and a Node
// HTTP/2 server with a certificate from a test CA. Targets use the test host name so that they
// do not count as local.

#include <gtest/gtest.h>

#include "http/engine.hpp"
#include "http/environment.hpp"
#include "http/peers.hpp"
#include "http/test_server.hpp"

namespace kelu::test {
namespace {

using nlohmann::json;

// Ports and process handles shared by the whole suite. A port stays 0 when its program was not
// found, and each Peer belongs to this struct, so deleting it also destroys the handles.
struct Peers {
  std::filesystem::path dir;
  std::uint16_t tinyproxy = 0, socks = 0, stunnel = 0, h2 = 0;
  Peer tinyproxy_peer, socks_peer, stunnel_peer, h2_peer;
  // Collects one space-led name per problem, for example " tinyproxy node(start)". Anything in it
  // makes SetUp skip every test, so one absent program disables the whole suite.
  std::string missing;
};

// Set only between SetUpTestSuite and TearDownTestSuite, and null otherwise. Test bodies may use
// it without a check because they run between the two.
Peers* peers = nullptr;

class Proxies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peers = new Peers;
    auto& p = *peers;
    const auto& certs = test_certificates();
    // A certificate failure is noted but setup goes on, so the skip message can list other missing
    // programs too. The stunnel and node branches test certs.ok again because they need the key
    // files.
    if (!certs.ok) p.missing += " openssl";
    p.dir = make_temp_dir("proxies");
    if (have_program("tinyproxy")) {
      p.tinyproxy = free_port();
      // The user name and password written here are the ones the tests pass for tinyproxy and for
      // stunnel in front of it, so they must change together.
      write_file(p.dir / "tinyproxy.conf", "Port " + std::to_string(p.tinyproxy) +
                                               "\nListen 127.0.0.1\nAllow 127.0.0.1\nBasicAuth "
                                               "kelu s3cret\nUser nobody\nGroup nogroup\n"
                                               "LogLevel Critical\nMaxClients 100\n");
      p.tinyproxy_peer = Peer({"tinyproxy", "-d", "-c", (p.dir / "tinyproxy.conf").string()});
      if (!wait_for_port(p.tinyproxy)) p.missing += " tinyproxy(start)";
    } else {
      p.missing += " tinyproxy";
    }
    if (have_program("microsocks")) {
      p.socks = free_port();
      p.socks_peer = Peer({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(p.socks), "-u",
                           "sock", "-P", "pw"});
      if (!wait_for_port(p.socks)) p.missing += " microsocks(start)";
    } else {
      p.missing += " microsocks";
    }
    // A nonzero port only says that tinyproxy was found, not that it came up. A failed start has
    // already been added to `missing`, so the tests are skipped in that case as well.
    if (have_program("stunnel4") && p.tinyproxy != 0 && certs.ok) {
      p.stunnel = free_port();
      // Stunnel takes TLS off and forwards the plain bytes to tinyproxy, so authentication is
      // still done by tinyproxy. Foreground mode keeps it in the process that Peer started.
      write_file(
          p.dir / "stunnel.conf",
          "foreground = yes\npid =\n[proxy]\naccept = 127.0.0.1:" + std::to_string(p.stunnel) +
              "\nconnect = 127.0.0.1:" + std::to_string(p.tinyproxy) +
              "\ncert = " + certs.cert.string() + "\nkey = " + certs.key.string() + "\n");
      p.stunnel_peer = Peer({"stunnel4", (p.dir / "stunnel.conf").string()});
      if (!wait_for_port(p.stunnel)) p.missing += " stunnel(start)";
    } else {
      p.missing += " stunnel4";
    }
    if (have_program("node") && certs.ok) {
      p.h2 = free_port();
      // The script gets its arguments by position: port, then key, then certificate.
      p.h2_peer =
          Peer({"node", std::string(KELU_SOURCE_DIR) + "/tests/native/http/fixtures/h2_origin.mjs",
                std::to_string(p.h2), certs.key.string(), certs.cert.string()});
      if (!wait_for_port(p.h2)) p.missing += " node(start)";
    } else {
      p.missing += " node";
    }
    // The settings are process-wide, so a copy is changed and written back whole. Without the test
    // CA here, the TLS peers would be rejected as untrusted.
    auto s = http::engine_settings();
    s.ca_file = certs.ca.string();
    http::set_engine_settings(s);
  }
  static void TearDownTestSuite() {
    delete peers;
    peers = nullptr;
  }
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test reaches a port
  // that is 0 or has no listener.
  void SetUp() override {
    if (!test_host_available()) GTEST_SKIP() << "needs root for the test host name";
    if (!peers->missing.empty()) GTEST_SKIP() << "missing peers:" << peers->missing;
  }

  std::string remote_http() const {
    return "http://" + std::string(test_host) + ":" + std::to_string(origin.port()) + "/via";
  }
  // Points at the Node origin, which lives for the whole suite and has no request counter here,
  // unlike the plain `origin` that is built anew for each test.
  std::string remote_https() const {
    return "https://" + std::string(test_host) + ":" + std::to_string(peers->h2) + "/via";
  }

  // Echoes the target, so "origin /via" in an answer proves that the request got through to this
  // server and was not answered by a proxy.
  TestServer origin{
      [](const SeenRequest& req, Conn& c) { c.write(ok_text("origin " + req.target)); }};
};

// Sends one request through a custom proxy and folds the reply into JSON holding either "value" or
// "error". Credentials left out are sent as JSON null, which differs from the blank text tried in
// some tests.
json through(const std::string& url, const std::string& proxy, json user = nullptr,
             json password = nullptr) {
  auto args = base_args(url);
  args["customProxyUrl"] = proxy;
  args["customProxyUsername"] = user;
  args["customProxyPassword"] = password;
  auto r = send(args);
  return r.ok ? json{{"ok", true}, {"value", r.value}} : json{{"ok", false}, {"error", r.error}};
}

TEST_F(Proxies, Http2OriginOverTls) {
  auto args = base_args("https://127.0.0.1:" + std::to_string(peers->h2) + "/h2?x=1", "POST");
  args["body"] = "{\"a\":1}";
  args["headers"] = {{"Content-Type", "application/json"}, {"X-Empty", ""}};
  auto r = send(args);
  ASSERT_TRUE(r.ok) << r.error;
  // The body is JSON text describing the request as the origin received it. Checks on `seen`
  // therefore cover what the engine sent, and checks on r.value cover what it made of the answer.
  auto seen = json::parse(r.value["body"].get<std::string>());
  EXPECT_EQ(seen["httpVersion"], "2.0");
  EXPECT_EQ(seen["method"], "POST");
  EXPECT_EQ(seen["body"], "{\"a\":1}");
  EXPECT_EQ(seen["headers"]["kelu"], "Desktop-Client");
  EXPECT_EQ(seen["headers"]["user-agent"], "Kelu-Desktop/1.0");
  // A header with an empty value has to arrive as an empty string and not be dropped on the way.
  EXPECT_EQ(seen["headers"]["x-empty"], "");
  EXPECT_FALSE(seen["headers"].contains("expect"));
  EXPECT_EQ(r.value["headers"]["x-origin"], "h2");
  EXPECT_EQ(r.value["contentType"], "application/json");
}

TEST_F(Proxies, UntrustedCertificateIsANetworkError) {
  auto saved = http::engine_settings();
  auto s = saved;
  // With no CA file, the origin's certificate has no known issuer. The saved settings go back
  // before the expectation, so later tests trust the test CA again whatever the result.
  s.ca_file.clear();
  http::set_engine_settings(s);
  auto r = send(base_args("https://127.0.0.1:" + std::to_string(peers->h2) + "/"));
  http::set_engine_settings(saved);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix. An empty error gives npos and fails.
  EXPECT_EQ(r.error.rfind("NetworkError: ", 0), 0u) << r.error;
}

TEST_F(Proxies, TinyproxyWithBasicAuth) {
  std::string proxy = "http://127.0.0.1:" + std::to_string(peers->tinyproxy);
  // For a plain http target the proxy's refusal is an ordinary HTTP answer, so the send succeeds
  // and carries status 407.
  auto denied = through(remote_http(), proxy);
  ASSERT_TRUE(denied["ok"]) << denied;
  EXPECT_EQ(denied["value"]["status"], 407);
  EXPECT_EQ(origin.count(), 0u) << "a custom proxy's 407 is not retried directly";

  auto wrong = through(remote_http(), proxy, "kelu", "nope");
  EXPECT_NE(wrong["value"]["status"], 200);  // tinyproxy answers 401 for a wrong password
  EXPECT_EQ(origin.count(), 0u);

  // Spaces around the user name must be trimmed before the credentials are encoded, or tinyproxy
  // would refuse them.
  auto allowed = through(remote_http(), proxy, "  kelu  ", "s3cret");
  ASSERT_TRUE(allowed["ok"]) << allowed;
  EXPECT_EQ(allowed["value"]["body"], "origin /via");

  // An https target goes through a tunnel, so the proxy only relays bytes and HTTP/2 is agreed
  // with the origin itself.
  auto tunnel = through(remote_https(), proxy, "kelu", "s3cret");
  ASSERT_TRUE(tunnel["ok"]) << tunnel;
  EXPECT_EQ(json::parse(tunnel["value"]["body"].get<std::string>())["httpVersion"], "2.0");

  // Here the refusal hits the tunnel request, before there is any exchange with the target. It
  // surfaces as an error, not as a 407 answer like the plain http case above.
  auto tunnel_denied = through(remote_https(), proxy);
  EXPECT_EQ(tunnel_denied["error"].get<std::string>().rfind("NetworkError: ", 0), 0u)
      << tunnel_denied;

  // A password with a blank user name sends no credentials.
  auto blank_user = through(remote_http(), proxy, "   ", "s3cret");
  EXPECT_EQ(blank_user["value"]["status"], 407);
}

TEST_F(Proxies, Socks5WithCredentials) {
  // With socks5 the client resolves the host name, with socks5h the proxy does. Both must reach
  // the origin under the test host name.
  for (std::string scheme : {"socks5", "socks5h"}) {
    std::string proxy = scheme + "://127.0.0.1:" + std::to_string(peers->socks);
    auto ok = through(remote_http(), proxy, "sock", "pw");
    ASSERT_TRUE(ok["ok"]) << scheme << ok;
    EXPECT_EQ(ok["value"]["body"], "origin /via");
    auto tls = through(remote_https(), proxy, "sock", "pw");
    ASSERT_TRUE(tls["ok"]) << scheme << tls;
    auto bad = through(remote_http(), proxy, "sock", "wrong");
    // Wrong credentials end the SOCKS handshake before any HTTP is spoken, so there is no status
    // to report, only an error.
    EXPECT_EQ(bad["error"].get<std::string>().rfind("NetworkError: ", 0), 0u) << scheme << bad;
  }
}

TEST_F(Proxies, HttpsProxyInFrontOfTinyproxy) {
  std::string proxy = "https://127.0.0.1:" + std::to_string(peers->stunnel);
  // The credentials are tinyproxy's. The engine speaks TLS to stunnel and plain HTTP proxy
  // requests inside it.
  auto ok = through(remote_http(), proxy, "kelu", "s3cret");
  ASSERT_TRUE(ok["ok"]) << ok;
  EXPECT_EQ(ok["value"]["body"], "origin /via");
  // This nests two TLS sessions: the outer one ends at stunnel, the inner one at the Node origin.
  auto tls = through(remote_https(), proxy, "kelu", "s3cret");
  ASSERT_TRUE(tls["ok"]) << tls;
  EXPECT_EQ(json::parse(tls["value"]["body"].get<std::string>())["httpVersion"], "2.0");
}

TEST_F(Proxies, InvalidCustomProxyTextsReachTheCaller) {
  struct Case {
    const char* proxy;
    const char* error;
  } cases[] = {
      {"127.0.0.1:8080", "Invalid custom proxy URL: relative URL without a base"},
      {"corp-proxy:3128",
       "Unsupported proxy scheme 'corp-proxy'. Use http, https, socks5, or socks5h."},
      {"socks5://", "Custom proxy URL is missing a host"},
  };
  for (const auto& c : cases) {
    auto r = through(remote_http(), c.proxy);
    EXPECT_EQ(r["error"], c.error);
  }
  // Blank means no custom proxy at all: the send goes direct (the name maps to loopback).
  auto blank = through(remote_http(), "   ");
  EXPECT_TRUE(blank["ok"]) << blank;
}

}  // namespace
}  // namespace kelu::test
