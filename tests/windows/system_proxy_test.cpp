// The Internet Settings reader against values the test writes into the registry itself.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_proxy.hpp"

namespace kelu::platform {
namespace {

using namespace std::string_literals;

// Writes proxy values into the current user's Internet Settings key and checks what
// read_system_proxy_settings() makes of them. sz() and dword() build well-formed registry values,
// and a plain Value allows a wrong type or size. write() stores them, and check() compares the
// result with an Expect built by ok(), os_error() or parse_error(). The key is the account's real
// one: the fixture deletes the three proxy values before and after each test, and does not put
// earlier settings back.
constexpr const wchar_t* internet_settings =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The bytes reach the registry exactly as listed, whatever the type says, so a REG_DWORD of two
// bytes can be written.
struct Value {
  const wchar_t* name;
  DWORD type;
  std::vector<unsigned char> bytes;
};

// Each unit goes out low byte first, as Windows stores it: U+00E9 becomes E9 00.
std::vector<unsigned char> utf16(const std::u16string& s) {
  std::vector<unsigned char> out;
  for (char16_t u : s) {
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
  }
  return out;
}

// A string value as the system writes one: the text and one NUL.
Value sz(const wchar_t* name, const std::u16string& text, DWORD type = REG_SZ) {
  // NULs inside the text are kept, because the string knows its length. A multi-string that
  // already ends in one NUL thus gets the second one that closes the list.
  return Value{name, type, utf16(text + u'\0')};
}

// Lowest byte first: 8080 is 0x1F90 and becomes 90 1F 00 00.
Value dword(const wchar_t* name, std::uint32_t v) {
  return Value{name,
               REG_DWORD,
               {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)}};
}

class InternetSettings : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }

  static void clear() {
    HKEY key = nullptr;
    // If the key cannot be opened, as when it does not exist, there is nothing to delete.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, internet_settings, 0, KEY_SET_VALUE, &key) != 0) return;
    // The results are ignored, since a case often leaves some of these values out.
    for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"ProxyOverride"})
      RegDeleteValueW(key, name);
    RegCloseKey(key);
  }

  static void write(const std::vector<Value>& values) {
    HKEY key = nullptr;
    // Opens the key or creates it when it is missing, which the last test relies on. A failed
    // ASSERT leaves only this function, not the test that called it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, internet_settings, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const Value& v : values) {
      EXPECT_EQ(RegSetValueExW(key, v.name, 0, v.type, v.bytes.data(),
                               static_cast<DWORD>(v.bytes.size())),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  }
};

// When settings is filled, check() ignores kind and code.
struct Expect {
  // Settings read, or the error's kind and code.
  std::optional<SystemProxySettings> settings;
  SystemProxyError::Kind kind = SystemProxyError::Kind::os;
  long code = 0;
};

Expect ok(bool enabled, std::string host, std::uint16_t port, std::string bypass = "") {
  return Expect{SystemProxySettings{enabled, std::move(host), port, std::move(bypass)}};
}
Expect os_error(long code) { return Expect{std::nullopt, SystemProxyError::Kind::os, code}; }
// A parse error does not come from a system call, so its code is expected to be 0.
Expect parse_error() { return Expect{std::nullopt, SystemProxyError::Kind::address_parse, 0}; }

void check(const SystemProxyReadResult& r, const Expect& e) {
  if (e.settings) {
    // The std::get in the message runs only when the assertion fails. The assertion also has to
    // stand before the std::get below, which throws if the variant holds the other type.
    ASSERT_TRUE(std::holds_alternative<SystemProxySettings>(r))
        << std::get<SystemProxyError>(r).message;
    const auto& s = std::get<SystemProxySettings>(r);
    EXPECT_EQ(s.enabled, e.settings->enabled);
    EXPECT_EQ(s.host, e.settings->host);
    EXPECT_EQ(s.port, e.settings->port);
    EXPECT_EQ(s.bypass, e.settings->bypass);
  } else {
    ASSERT_TRUE(std::holds_alternative<SystemProxyError>(r))
        << std::get<SystemProxySettings>(r).host;
    const auto& err = std::get<SystemProxyError>(r);
    // The code alone would not tell the kinds apart for every value, so both are compared.
    EXPECT_EQ(err.kind, e.kind) << err.message;
    EXPECT_EQ(err.code, e.code) << err.message;
  }
}

TEST_F(InternetSettings, ValuesTypesAndSizes) {
  const std::u16string long_override(1500, u'a');  // 3002 bytes: more than the first buffer
  struct Case {
    const char* label;
    // Raw bytes allow text that sz() would not produce. In the surrogate case 00 D8 is the lone
    // unit 0xD800 and becomes U+FFFD (EF BF BD), E9 00 becomes "é" (C3 A9), and the single last
    // byte "z" is dropped.
    std::vector<Value> values;
    Expect expect;
  };
  // ProxyServer must be an IP address with a port, even while the proxy is disabled; host names,
  // lists, schemes and spaces give a parse error. ProxyEnable and ProxyServer are both required,
  // and a missing or wrongly typed one is a system error. ProxyOverride is optional: a wrong type
  // only leaves the bypass text empty. In the expected text with the surrogate, the literal is
  // split before "b", since "\xBD" would otherwise take the "b" as another hex digit.
  const Case cases[] = {
      {"disabled IPv4",
       {dword(L"ProxyEnable", 0), sz(L"ProxyServer", u"10.1.2.3:8080")},
       ok(false, "10.1.2.3", 8080)},
      {"enabled IPv6 in brackets",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"[::1]:3128")},
       ok(true, "::1", 3128)},
      {"IPv6 in its compressed form",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"[2001:DB8:0:0:0:0:0:1]:65535")},
       ok(true, "2001:db8::1", 65535)},
      {"enabled only by exactly 1",
       {dword(L"ProxyEnable", 2), sz(L"ProxyServer", u"10.1.2.3:8080")},
       ok(false, "10.1.2.3", 8080)},
      {"a host name",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"proxy.corp:8080")},
       parse_error()},
      {"a per-protocol list",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"http=10.1.2.3:8080;https=10.1.2.3:8443")},
       parse_error()},
      {"a scheme",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"http://10.1.2.3:8080")},
       parse_error()},
      {"surrounding space",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u" 10.1.2.3:8080")},
       parse_error()},
      {"no port", {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3")}, parse_error()},
      {"port out of range",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:65536")},
       parse_error()},
      {"no ProxyServer, even disabled", {dword(L"ProxyEnable", 0)}, os_error(ERROR_FILE_NOT_FOUND)},
      {"no ProxyEnable", {sz(L"ProxyServer", u"10.1.2.3:8080")}, os_error(ERROR_FILE_NOT_FOUND)},
      {"ProxyEnable as a string",
       {sz(L"ProxyEnable", u"1"), sz(L"ProxyServer", u"10.1.2.3:8080")},
       os_error(ERROR_BAD_FILE_TYPE)},
      {"ProxyEnable as a QWORD",
       {Value{L"ProxyEnable", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
        sz(L"ProxyServer", u"10.1.2.3:8080")},
       os_error(ERROR_BAD_FILE_TYPE)},
      {"ProxyEnable DWORD shorter than four bytes",
       {Value{L"ProxyEnable", REG_DWORD, {1, 0}}, sz(L"ProxyServer", u"10.1.2.3:8080")},
       os_error(ERROR_BAD_FILE_TYPE)},
      {"ProxyServer as a number",
       {dword(L"ProxyEnable", 1), dword(L"ProxyServer", 8080)},
       os_error(ERROR_BAD_FILE_TYPE)},
      {"ProxyServer of a type above REG_QWORD",
       {dword(L"ProxyEnable", 1), Value{L"ProxyServer", 12, utf16(u"10.1.2.3:8080")}},
       os_error(ERROR_BAD_FILE_TYPE)},
      {"ProxyServer as expandable and multi-strings, trailing NULs dropped",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080\0\0"s, REG_MULTI_SZ),
        sz(L"ProxyOverride", u"%TEMP%;<local>", REG_EXPAND_SZ)},
       ok(true, "10.1.2.3", 8080, "%TEMP%;<local>")},
      {"ProxyServer longer than the first buffer is read whole, then refused",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080" + long_override)},
       parse_error()},
      {"ProxyOverride longer than the first buffer",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080"),
        sz(L"ProxyOverride", long_override)},
       ok(true, "10.1.2.3", 8080, std::string(1500, 'a'))},
      {"ProxyOverride as a multi-string: NULs between become line feeds",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080"),
        sz(L"ProxyOverride", u"*.local\0<local>\0"s, REG_MULTI_SZ)},
       ok(true, "10.1.2.3", 8080, "*.local\n<local>")},
      {"ProxyOverride with an unpaired surrogate and an odd last byte",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080"),
        Value{L"ProxyOverride", REG_SZ, {'a', 0, 0x00, 0xD8, 'b', 0, 0xE9, 0, 'z'}}},
       ok(true, "10.1.2.3", 8080,
          "a\xEF\xBF\xBD"
          "b\xC3\xA9")},
      {"ProxyOverride of another type is left empty",
       {dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"10.1.2.3:8080"), dword(L"ProxyOverride", 1)},
       ok(true, "10.1.2.3", 8080)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // write() does not remove values that a case leaves out, so without this "no ProxyServer"
    // would find the one from the case before.
    clear();
    write(c.values);
    check(read_system_proxy_settings(), c.expect);
  }
}

TEST_F(InternetSettings, AMissingKeyIsAnOsError) {
  // Removes the key with all its values and subkeys. It must exist at this point, as SetUp does
  // not create it and deleting a missing key is an error.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, internet_settings), ERROR_SUCCESS);
  // A missing key gives the same code as a missing value.
  check(read_system_proxy_settings(), os_error(ERROR_FILE_NOT_FOUND));
  // Creates the key again, so the reader must recover on its next call and the account is not left
  // without the key.
  write({dword(L"ProxyEnable", 1), sz(L"ProxyServer", u"127.0.0.1:3128")});
  check(read_system_proxy_settings(), ok(true, "127.0.0.1", 3128));
}

}  // namespace
}  // namespace kelu::platform
