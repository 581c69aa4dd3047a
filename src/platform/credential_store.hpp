#pragma once
// One named secret in the operating system's credential store (Secret Service here, Credential
// Manager on Windows). Calls may block briefly; callers run them off the UI thread.

#include <optional>
#include <string>

namespace kelu::platform {

struct CredentialResult {
  bool ok = true;
  std::optional<std::string> value;  // read: the secret, or nullopt for "no credential"
  std::string error;                 // when !ok
};

CredentialResult read_credential(const std::string& name);
CredentialResult write_credential(const std::string& name, const std::string& secret);
CredentialResult delete_credential(const std::string& name);

}  // namespace kelu::platform
