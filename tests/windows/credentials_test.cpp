// The Credential Manager behind the credential commands: a round trip for each of the two names
// the interface may use, checked against what the system itself holds.

#include <windows.h>  // first: wincred.h needs its types

#include <wincred.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/credential_commands.hpp"
#include "platform/credential_store.hpp"
#include "support/reply.hpp"

namespace kelu {
namespace {

using nlohmann::json;

// Sends the credential commands through app::credential_handler and compares the replies with what
// the Windows Credential Manager holds. call() turns a command name and JSON arguments into one
// reply, while system_blob() goes past the commands and reads the stored bytes with CredReadW. The
// tests use the account's real credentials under the "kelu:" targets, so a run replaces and
// finally deletes whatever was stored there.
core::Reply call(std::string_view command, const json& args) {
  std::optional<core::Reply> answer;
  // The callback stores into a local by reference, so the handler has to answer before it returns.
  const bool handled = app::credential_handler(command, core::Args::from_json(args),
                                               [&](core::Reply r) { answer = std::move(r); });
  EXPECT_TRUE(handled) << command;
  EXPECT_TRUE(answer) << command;
  // A missing answer is already recorded as a failure above; the stand-by reply lets the test go
  // on without reading an empty optional.
  return answer.value_or(core::Reply::failure("no answer"));
}

// The blob of the generic credential with this target, as the system holds it.
std::optional<std::string> system_blob(const std::wstring& target) {
  PCREDENTIALW cred = nullptr;
  // Any failure of CredReadW gives nullopt, a missing credential included.
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return std::nullopt;
  // The blob is counted, not NUL-terminated, so its size must be passed. The copy has to be made
  // before CredFree releases the memory that cred points to.
  std::string blob(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
  CredFree(cred);
  return blob;
}

TEST(CredentialManager, EachAllowedNameMakesTheRoundTrip) {
  struct Case {
    std::string_view name;
    const wchar_t* target;
    std::string secret;
  };
  // The secrets hold UTF-8 beyond ASCII, and the password also has a NUL in the middle. Its
  // explicit length of 11 bytes keeps "rd\n"; without it the string would end after the "w".
  const Case cases[] = {
      {app::credential_member_session, L"kelu:memberSession",
       R"({"token":"eyJhbGciOi.x","member":{"id":7,"name":"Zoë 東京"}})"},
      {app::credential_proxy_password, L"kelu:customProxyPassword",
       std::string("p\xC3\xA4ss w\0rd\n", 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const json name = {{"name", std::string(c.name)}};
    // Clears what an earlier run may have left, so that the read below has to find nothing.
    // Whether the delete found a credential does not matter here.
    call("delete_credential_cmd", name);
    EXPECT_TRUE(call("read_credential_cmd", name).value.is_null());

    json write = name;
    write["secret"] = c.secret;
    const core::Reply written = call("write_credential_cmd", write);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_TRUE(written.value.is_null());
    EXPECT_EQ(system_blob(c.target), c.secret);  // stored as its bytes, under its target
    EXPECT_EQ(call("read_credential_cmd", name).value, c.secret);

    // A second write under the same name must replace the longer first secret completely.
    write["secret"] = "second";
    ASSERT_TRUE(call("write_credential_cmd", write).ok);
    EXPECT_EQ(call("read_credential_cmd", name).value, "second");

    EXPECT_TRUE(call("delete_credential_cmd", name).ok);
    EXPECT_EQ(system_blob(c.target), std::nullopt);
    EXPECT_TRUE(call("read_credential_cmd", name).value.is_null());
    // Deleting what is not there is no error.
    EXPECT_TRUE(call("delete_credential_cmd", name).ok);
  }
}

TEST(CredentialManager, TheTwoNamesAreSeparateAndOthersAreRefused) {
  // Both secrets are stored before one is deleted, so the "b" that remains shows that the delete
  // touched only its own target.
  ASSERT_TRUE(call("write_credential_cmd", {{"name", "memberSession"}, {"secret", "a"}}).ok);
  ASSERT_TRUE(call("write_credential_cmd", {{"name", "customProxyPassword"}, {"secret", "b"}}).ok);
  EXPECT_TRUE(call("delete_credential_cmd", {{"name", "memberSession"}}).ok);
  EXPECT_TRUE(call("read_credential_cmd", {{"name", "memberSession"}}).value.is_null());
  EXPECT_EQ(call("read_credential_cmd", {{"name", "customProxyPassword"}}).value, "b");
  EXPECT_TRUE(call("delete_credential_cmd", {{"name", "customProxyPassword"}}).ok);

  // Names must match exactly: another case, the full target name and the empty string are all
  // refused.
  for (const char* other : {"other", "MemberSession", "kelu:memberSession", ""}) {
    const core::Reply r = call("write_credential_cmd", {{"name", other}, {"secret", "x"}});
    EXPECT_FALSE(r.ok) << other;
    EXPECT_NE(r.error.find("unknown credential"), std::string::npos) << r.error;
  }
  // A refused write must leave nothing behind. These are the targets that the "kelu:" prefix and
  // the refused names would form.
  EXPECT_EQ(system_blob(L"kelu:other"), std::nullopt);
  EXPECT_EQ(system_blob(L"kelu:MemberSession"), std::nullopt);
}

}  // namespace
}  // namespace kelu
