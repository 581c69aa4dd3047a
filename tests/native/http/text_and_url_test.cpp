// Pure helpers: text conversion, URL host rules, status phrases, proxy address checks.

#include <gtest/gtest.h>

#include "http/clients.hpp"
#include "http/records.hpp"
#include "http/status_text.hpp"
#include "http/text.hpp"
#include "http/url.hpp"
#include "platform/system_proxy.hpp"

namespace kelu::http {
namespace {

// Feeds literal inputs to the text, URL, proxy and argument helpers and compares exact results,
// mainly through tables whose loops print the failing input. The values build on each other: URL
// parsing decides what the local-network check sees, and the spelling that proxy validation keeps
// also separates entries in the client cache. Error texts are compared whole, so a changed word
// fails. The cache test uses a client cache and lock shared beyond the test, so it has to put the
// lock back in order before it ends.
TEST(Utf8Lossy, ReplacesEachMalformedSequence) {
  // The number of replacements matters. E2 82 is a correct start of a three-byte character, so the
  // cut-off pair counts as one error. ED may only be followed by 80 to 9F, so in ED A0 80 no byte
  // continues another and three replacements result. The literals after \xFF are split because a
  // following b would be read as another hex digit.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated sequence: one replacement
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: each byte
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

// Only the ends are trimmed: the blank between a and b stays, and text made of nothing but blanks
// becomes empty.
TEST(TrimUnicode, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_unicode("  \t a b \n"), "a b");
  EXPECT_EQ(trim_unicode("\xC2\xA0x\xE3\x80\x80"), "x");      // NBSP and ideographic space
  EXPECT_EQ(trim_unicode("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");  // zero-width space is not white space
  EXPECT_EQ(trim_unicode("   "), "");
}

// An upper-case form can differ in length from its source: U+FB06 is one character of three bytes
// and becomes the two letters ST. A byte-wise conversion would leave it and U+017F as they are,
// and the method would not compare equal to POST.
TEST(UpperMethod, UsesTheFullCaseMapping) {
  EXPECT_EQ(upper_method("get"), "GET");
  EXPECT_EQ(upper_method("Patch"), "PATCH");
  EXPECT_EQ(upper_method("po\xC5\xBFt"), "POST");     // long s
  EXPECT_EQ(upper_method("po\xEF\xAC\x86"), "POST");  // st ligature
}

TEST(DecodeBodyText, FollowsCharsetAndByteOrderMark) {
  EXPECT_EQ(decode_body_text("1.2.3.4", ""), "1.2.3.4");
  // The byte order mark outranks the declared charset and is removed. Read as latin1, its three
  // bytes would have shown up as three extra characters before the 1.
  EXPECT_EQ(decode_body_text("\xEF\xBB\xBF"
                             "1.2",
                             "text/plain; charset=latin1"),
            "1.2");
  // The length is passed because the text contains NUL bytes, at which a plain literal would end.
  // After the mark FF FE, the pairs 31 00 and 2E 00 are little-endian UTF-16 for "1.".
  EXPECT_EQ(decode_body_text(std::string("\xFF\xFE"
                                         "1\0.\0",
                                         6),
                             ""),
            "1.");
  EXPECT_EQ(decode_body_text("\xE9", "text/plain; charset=ISO-8859-1"), "\xC3\xA9");
  // An unknown charset name falls back to UTF-8, where a lone E9 is an unfinished sequence and
  // gives one replacement. The same byte under ISO-8859-1 above is a whole character.
  EXPECT_EQ(decode_body_text("\xE9", "text/plain; charset=unknown-thing"), "\xEF\xBF\xBD");
}

TEST(StatusReason, StandardPhrasesOnly) {
  EXPECT_EQ(status_reason(200), "OK");
  EXPECT_EQ(status_reason(203), "Non Authoritative Information");
  EXPECT_EQ(status_reason(413), "Payload Too Large");
  EXPECT_EQ(status_reason(418), "I'm a teapot");
  EXPECT_EQ(status_reason(422), "Unprocessable Entity");
  EXPECT_EQ(status_reason(299), "");
  EXPECT_EQ(status_reason(509), "");
  // Counts the codes from 100 to 599 that have a phrase, so that adding or dropping one fails here
  // even if it is not among the codes checked above.
  int known = 0;
  for (int c = 100; c < 600; ++c)
    known += status_reason(static_cast<std::uint16_t>(c)).empty() ? 0 : 1;
  EXPECT_EQ(known, 62);
}

TEST(LocalNetwork, UrlsThatGoDirect) {
  const char* direct[] = {
      "http://127.0.0.5/",     "http://10.1.2.3/",       "http://172.31.255.1/",
      "http://192.168.0.10/",  "http://169.254.1.1/",    "http://[::1]:3000/",
      "http://[fd00::1]/",     "http://[fe80::1]/",      "http://printer.local/",
      "http://PRINTER.LOCAL/", "http://build.internal/", "http://localhost:3000",
      "http://0x7f.1/"};
  for (const char* u : direct) EXPECT_TRUE(is_local_network_url(u)) << u;
  // Near misses. localhost counts only as the whole name, an IPv4-mapped loopback address is not
  // treated as loopback, and neither is 0.0.0.0. Text that does not parse, or a URL without a
  // host, gives false instead of an error.
  const char* remote[] = {"http://172.32.0.1/",
                          "http://192.169.0.1/",
                          "http://0.0.0.0/",
                          "http://[::ffff:127.0.0.1]/",
                          "http://localhost.example/",
                          "not a url",
                          "mailto:someone"};
  for (const char* u : remote) EXPECT_FALSE(is_local_network_url(u)) << u;
}

TEST(LocalNetwork, RawHostRules) {
  // The raw host has not been through URL parsing, so nothing has lower-cased it and the .local
  // suffix does not match. The same name inside a URL is accepted in the test above, and localhost
  // matches here in any case.
  EXPECT_FALSE(is_local_network_host("PRINTER.LOCAL"));
  EXPECT_TRUE(is_local_network_host("LocalHost"));
  // Outer blanks and repeated brackets are removed before the address is read.
  EXPECT_TRUE(is_local_network_host(" [[::1]] "));
  EXPECT_TRUE(is_local_network_host(".internal"));
  EXPECT_FALSE(is_local_network_host("203.0.113.7"));
  EXPECT_TRUE(is_local_network_host("192.168.1.4"));
}

TEST(ParseUrl, HostsAsTheStandardSerialisesThem) {
  auto host = [](const char* u) {
    auto r = parse_url(u);
    const auto* p = std::get_if<UrlParts>(&r);
    return p && p->host ? *p->host : std::string("<none>");
  };
  EXPECT_EQ(host("HTTP://Example.COM:80/x"), "example.com");
  EXPECT_EQ(host("http://[0:0::1]/"), "[::1]");
  // A host that is a single number is read as a 32-bit IPv4 address: 2130706433 is 127 * 16777216
  // + 1, hence 127.0.0.1.
  EXPECT_EQ(host("http://2130706433/"), "127.0.0.1");
  EXPECT_EQ(host("socks5://user:pw@10.0.0.5:1080"), "10.0.0.5");
  EXPECT_EQ(host("corp-proxy:3128"), "<none>");
  EXPECT_TRUE(std::holds_alternative<std::string>(parse_url("127.0.0.1:8080")));
  EXPECT_TRUE(std::holds_alternative<std::string>(parse_url("http://h:99999/")));
}

TEST(CustomProxyValidation, TextsAsTable) {
  struct Case {
    const char* in;
    bool ok;
    std::string out;
  } cases[] = {
      {"  http://10.0.0.5:3128  ", true, "http://10.0.0.5:3128"},
      {"HTTP://10.0.0.5:3128", true, "HTTP://10.0.0.5:3128"},
      {"socks5h://u:p@127.0.0.1:1080", true, "socks5h://u:p@127.0.0.1:1080"},
      {"   ", false, "Custom proxy URL is empty"},
      {"127.0.0.1:8080", false, "Invalid custom proxy URL: relative URL without a base"},
      {"corp-proxy:3128", false,
       "Unsupported proxy scheme 'corp-proxy'. Use http, https, socks5, or socks5h."},
      {"file:///etc/passwd", false,
       "Unsupported proxy scheme 'file'. Use http, https, socks5, or socks5h."},
      {"socks4://127.0.0.1:1080", false,
       "Unsupported proxy scheme 'socks4'. Use http, https, socks5, or socks5h."},
      {"socks5://", false, "Custom proxy URL is missing a host"},
      {"http://", false, "Invalid custom proxy URL: empty host"},
      {"http://h:70000", false, "Invalid custom proxy URL: invalid port number"},
  };
  for (const auto& c : cases) {
    auto r = validate_custom_proxy_url(c.in);
    EXPECT_EQ(r.ok, c.ok) << c.in;
    EXPECT_EQ(r.value, c.out) << c.in;
  }
}

TEST(CustomProxyCache, KeyedByAddressAndCredentials) {
  auto a = get_custom_proxy_client("http://127.0.0.1:9", std::string("u"), std::string("p1"));
  auto b = get_custom_proxy_client("http://127.0.0.1:9", std::string("u"), std::string("p1"));
  auto c = get_custom_proxy_client("http://127.0.0.1:9", std::string("u"), std::string("p2"));
  // The address is compared as spelled, so a scheme in capitals gets a client of its own although
  // it means the same proxy.
  auto d = get_custom_proxy_client("HTTP://127.0.0.1:9", std::string("u"), std::string("p1"));
  // A password without a user name still makes a separate entry, even though the client built for
  // it carries no user name.
  auto e = get_custom_proxy_client("http://127.0.0.1:9", std::nullopt, std::string("p1"));
  auto f = get_custom_proxy_client("http://127.0.0.1:9", std::string("u"), std::nullopt);
  ASSERT_TRUE(a.client && b.client && c.client && d.client && e.client && f.client);
  EXPECT_EQ(a.client, b.client);
  EXPECT_NE(a.client, c.client);
  EXPECT_NE(a.client, d.client);
  EXPECT_NE(a.client, e.client);
  EXPECT_NE(a.client, f.client);
  // A user name without a password uses the empty password; no user name means no credentials.
  EXPECT_EQ(client_config(*f.client).proxy_username, "u");
  EXPECT_EQ(client_config(*f.client).proxy_password, "");
  EXPECT_FALSE(client_config(*e.client).proxy_username.has_value());

  // With the lock marked as poisoned, even the key cached as `a` gives an error and no client. The
  // mark is cleared before the checks, so that a failure there cannot leave it set for later
  // callers.
  custom_proxy_client_cache_lock().set_poisoned_for_test(true);
  auto g = get_custom_proxy_client("http://127.0.0.1:9", std::string("u"), std::string("p1"));
  custom_proxy_client_cache_lock().set_poisoned_for_test(false);
  EXPECT_FALSE(g.client);
  EXPECT_EQ(g.error, "Custom proxy client cache lock poisoned");
}

TEST(SystemProxySources, RegistryFirstThenEnvironmentInOrder) {
  using platform::SystemProxySettings;
  // Builds a lookup over a fixed map in place of the process environment. The map is captured by
  // value because the returned lambda outlives the parameter.
  auto env_of = [](std::map<std::string, std::string> vars) {
    return [vars](const char* n) -> std::optional<std::string> {
      auto it = vars.find(n);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  };
  // One registry entry gives two candidates for the same host and port, HTTP before SOCKS5, and
  // both come ahead of the environment.
  auto both = system_proxy_candidates(SystemProxySettings{true, "127.0.0.1", 8888, ""},
                                      env_of({{"HTTP_PROXY", "http://10.9.9.9:1"}}));
  ASSERT_FALSE(both.empty());
  EXPECT_EQ(both.front(), "http://127.0.0.1:8888");
  EXPECT_EQ(both[1], "socks5://127.0.0.1:8888");
  // The settings hold a bare IPv6 address; the brackets are added when the URL is built, or its
  // colons would run into the port.
  auto v6 = system_proxy_candidates(SystemProxySettings{true, "::1", 3128, ""}, env_of({}));
  EXPECT_EQ(v6.front(), "http://[::1]:3128");
  // A disabled registry entry adds no candidate at the front even though its host and port are
  // filled in.
  auto disabled = system_proxy_candidates(
      SystemProxySettings{false, "10.1.2.3", 8080, ""},
      env_of({{"https_proxy", "http://10.2.2.2:3128"}, {"all_proxy", "x"}}));
  EXPECT_EQ(disabled.front(), "http://10.2.2.2:3128");
  // A failed registry read is not fatal: the environment is still used. The empty value and the
  // ftp address are dropped, which leaves one candidate out of three variables.
  auto failed = system_proxy_candidates(platform::SystemProxyError{},
                                        env_of({{"HTTP_PROXY", ""},
                                                {"http_proxy", "ftp://bad"},
                                                {"ALL_PROXY", "socks5h://127.0.0.1:1080"}}));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed.front(), "socks5h://127.0.0.1:1080");
}

TEST(SystemProxyReader, SocketAddressForms) {
  using platform::proxy_detail::parse_socket_address;
  auto v4 = parse_socket_address("10.1.2.3:8080");
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->host, "10.1.2.3");
  EXPECT_EQ(v4->port, 8080);
  // The brackets only mark where the IPv6 address ends, so they are not part of the host.
  auto v6 = parse_socket_address("[::1]:3128");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, 3128);
  // Only a literal address with a port is accepted. Host names, per-scheme lists, a leading blank,
  // a scheme, a missing port and a port above 65535 each give no result.
  for (const char* bad : {"proxy.corp:8080", "http=10.1.2.3:8080;https=10.1.2.3:8443", "10.1.2.3",
                          " 10.1.2.3:80", "http://10.1.2.3:80", "10.1.2.3:70000", "[::1]"}) {
    EXPECT_FALSE(parse_socket_address(bad)) << bad;
  }
  std::string longer(3000, '1');
  EXPECT_FALSE(parse_socket_address(longer));
}

TEST(SystemProxyReader, RegistryStrings) {
  using platform::proxy_detail::registry_string_to_utf8;
  // The bytes are little-endian UTF-16, two for each unit: 'a', 0 is one letter. The zero units at
  // the end are terminators and do not reach the result.
  std::vector<unsigned char> sz = {'a', 0, 'b', 0, 0, 0, 0, 0};
  EXPECT_EQ(registry_string_to_utf8(sz, false), "ab");
  // With the flag set, a single zero unit separates two strings and becomes a newline; the zeros
  // that close the list add none.
  std::vector<unsigned char> multi = {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0};
  EXPECT_EQ(registry_string_to_utf8(multi, true), "a\nb");
  // 00 D8 is the unit D800, half of a surrogate pair, and becomes one replacement character. The
  // fifth byte has no partner and is ignored.
  std::vector<unsigned char> lone = {0x00, 0xD8, 'x', 0, 0x7};  // unpaired surrogate, odd byte
  EXPECT_EQ(registry_string_to_utf8(lone, false), "\xEF\xBF\xBDx");
  // The real reader is expected to return something other than settings where this test runs.
  EXPECT_FALSE(std::holds_alternative<platform::SystemProxySettings>(
      platform::read_system_proxy_settings()));
}

TEST(ResponsePayload, IsWrittenInItsMemberOrderWithHeadersLast) {
  HttpResponsePayload p;
  p.body = "caf\xC3\xA9 \"q\"\n";
  p.contentType = "text/plain";
  p.status = 200;
  p.statusText = "OK";
  // The time is a floating-point member and is written as 12.0, while the size is an integer and
  // stays 12. The size is written as stored, not taken from the body, which is ten bytes long
  // here.
  p.timeMs = 12;
  p.sizeBytes = 12;
  p.headers = {{"content-type", "text/plain"}};
  EXPECT_EQ(
      http_response_payload_to_json(p),
      R"({"body":"café \"q\"\n","contentType":"text/plain","status":200,)"
      R"("statusText":"OK","timeMs":12.0,"sizeBytes":12,"headers":{"content-type":"text/plain"}})");
  // Without headers the member stays in the output as an empty object.
  p.headers.clear();
  p.timeMs = 0.5;
  EXPECT_EQ(http_response_payload_to_json(p),
            R"({"body":"café \"q\"\n","contentType":"text/plain","status":200,)"
            R"("statusText":"OK","timeMs":0.5,"sizeBytes":12,"headers":{}})");
}

TEST(SendArgs, DecodingErrorsNameTheKey) {
  // A complete set of arguments. Each case damages one thing in it, so the expected message can
  // only come from that change.
  auto base = nlohmann::json{{"requestId", "r"},           {"method", "GET"},
                             {"url", "http://127.0.0.1/"}, {"headers", nlohmann::json::object()},
                             {"useSystemProxy", false},    {"logRequest", false}};
  struct Case {
    std::function<void(nlohmann::json&)> change;
    std::string text;
  } cases[] = {
      {[](auto& j) { j.erase("requestId"); },
       "invalid args `requestId` for command `send_http_request`: command send_http_request "
       "missing required key requestId"},
      {[](auto& j) { j.erase("headers"); },
       "invalid args `headers` for command `send_http_request`: command send_http_request missing "
       "required key headers"},
      {[](auto& j) {
         j["headers"] = {{"a", 1}};
       },
       "invalid args `headers` for command `send_http_request`: invalid type: integer `1`, "
       "expected a string"},
      {[](auto& j) {
         // The inner array is built explicitly to test the positional form of a part, which needs
         // exactly five elements; three are refused by length before any value is looked at.
         j["multipartParts"] =
             nlohmann::json::array({nlohmann::json::array({"text", "f", nullptr})});
       },
       "invalid args `multipartParts` for command `send_http_request`: invalid length 3, expected "
       "struct "
       "MultipartPartPayload with 5 elements"},
      {[](auto& j) {
         j["multipartParts"] = nlohmann::json::array({{{"kind", "text"}}});
       },
       "invalid args `multipartParts` for command `send_http_request`: missing field `fieldName`"},
      {[](auto& j) { j["multipartParts"] = nlohmann::json::array({"x"}); },
       "invalid args `multipartParts` for command `send_http_request`: invalid type: string \"x\", "
       "expected struct "
       "MultipartPartPayload"},
      {[](auto& j) { j.erase("useSystemProxy"); },
       "invalid args `useSystemProxy` for command `send_http_request`: command send_http_request "
       "missing required key "
       "useSystemProxy"},
      {[](auto& j) { j["logRequest"] = "yes"; },
       "invalid args `logRequest` for command `send_http_request`: invalid type: string \"yes\", "
       "expected a boolean"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that the changes do not add up.
    auto j = base;
    c.change(j);
    try {
      decode_send_http_request_args(core::Args::from_json(j));
      // Reached only if decoding did not throw; without it, wrongly accepted arguments would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << j.dump();
    } catch (const core::ArgError& e) {
      EXPECT_EQ(e.what(), c.text);
    }
  }
  auto j = base;
  // A part given by position: the fourth of the five elements is the file path, and null stands
  // for an absent value.
  j["multipartParts"] =
      nlohmann::json::array({nlohmann::json::array({"file", "f", nullptr, "/p", nullptr})});
  // An explicit null reads the same as a missing key.
  j["customProxyUrl"] = nullptr;
  auto a = decode_send_http_request_args(core::Args::from_json(j));
  ASSERT_TRUE(a.multipartParts);
  EXPECT_EQ((*a.multipartParts)[0].filePath, "/p");
  EXPECT_FALSE(a.customProxyUrl);
}

}  // namespace
}  // namespace kelu::http
