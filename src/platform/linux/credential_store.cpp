// Secret Service through libsecret. Each call runs on a helper thread with a time-out, so a
// keyring that never answers (no unlock prompt can appear here) reads as "no credential".

#include <libsecret/secret.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/credential_store.hpp"

namespace kelu::platform {
namespace {

// The longest a caller waits for an answer; the helper thread itself is not stopped when it runs
// out.
constexpr auto credential_timeout = std::chrono::seconds(3);

// Store, lookup and clear must share this schema and its "name" attribute, since items are found
// by both; changing either makes stored secrets unreachable. The null entry ends the attribute
// list, and static storage keeps the pointer valid for helper threads that outlive their caller.
const SecretSchema* schema() {
  static const SecretSchema s = {
      "com.kelu.desktop.Credential",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

std::string message_of(GError* e, const char* fallback) {
  return e != nullptr && e->message != nullptr ? std::string(e->message) : std::string(fallback);
}

// Runs the work on its own thread and returns its result, or on_timeout when none comes in time.
// The work may go on after that, so it must capture by value, and a write or delete reported as
// unanswered can still take effect.
template <typename F>
CredentialResult with_timeout(F&& work, CredentialResult on_timeout) {
  auto task = std::make_shared<std::packaged_task<CredentialResult()>>(std::forward<F>(work));
  std::future<CredentialResult> result = task->get_future();
  // The thread holds its own share of the task, which keeps it alive after the caller gives up.
  // Unlike a future from std::async, this one does not wait in its destructor, so the time-out
  // really ends the call.
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(credential_timeout) != std::future_status::ready) return on_timeout;
  return result.get();
}

}  // namespace

CredentialResult read_credential(const std::string& name) {
  return with_timeout(
      [name] {
        GError* raw = nullptr;
        // The attributes are name and value pairs in a variable argument list, which the last
        // nullptr must end.
        gchar* secret =
            secret_password_lookup_sync(schema(), nullptr, &raw, "name", name.c_str(), nullptr);
        ErrorPtr error(raw);
        CredentialResult r;
        if (error) {
          // No store at all counts as no credential; the interface then behaves as signed out.
          r.ok = true;
          return r;
        }
        if (secret != nullptr) {
          // The secret is copied before libsecret's buffer goes back through its own free
          // function. A null secret without an error means that nothing is stored, and value stays
          // empty.
          r.value = std::string(secret);
          secret_password_free(secret);
        }
        return r;
      },
      CredentialResult{true, std::nullopt, {}});
}

CredentialResult write_credential(const std::string& name, const std::string& secret) {
  return with_timeout(
      [name, secret] {
        GError* raw = nullptr;
        // The label is for people browsing the keyring; lookups go by the "name" attribute.
        const std::string label = "kelu " + name;
        gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                     label.c_str(), secret.c_str(), nullptr, &raw,
                                                     "name", name.c_str(), nullptr);
        ErrorPtr error(raw);
        if (!stored || error) {
          return CredentialResult{false, std::nullopt,
                                  "Credential store unavailable: " +
                                      message_of(error.get(), "the secret was not stored")};
        }
        return CredentialResult{};
      },
      CredentialResult{false, std::nullopt, "Credential store unavailable: no answer"});
}

CredentialResult delete_credential(const std::string& name) {
  return with_timeout(
      [name] {
        GError* raw = nullptr;
        // The return value is left aside because it is also false when nothing matched. Only an
        // error counts as failure, so deleting a missing credential succeeds.
        secret_password_clear_sync(schema(), nullptr, &raw, "name", name.c_str(), nullptr);
        ErrorPtr error(raw);
        if (error) {
          return CredentialResult{false, std::nullopt,
                                  "Credential store unavailable: " + message_of(error.get(), "")};
        }
        return CredentialResult{};
      },
      CredentialResult{false, std::nullopt, "Credential store unavailable: no answer"});
}

}  // namespace kelu::platform
