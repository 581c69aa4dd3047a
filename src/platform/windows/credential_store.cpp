// Windows Credential Manager: one generic credential per name, under "kelu:<name>".
// Not built on Linux.

#include <windows.h>  // first: the headers below need its types

#include <wincred.h>

#include <string>

#include "platform/credential_store.hpp"

namespace kelu::platform {
namespace {

// The first call measures and the second fills. With an explicit length no terminator is counted;
// the wstring supplies its own.
std::wstring target_of(const std::string& name) {
  std::string t = "kelu:" + name;
  int n = MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, t.data(), static_cast<int>(t.size()), w.data(), n);
  return w;
}

// Reads the thread's last error itself, so call it straight after the failing function, before
// another API call can replace the code.
std::string last_error_text(const char* what) {
  return std::string("Credential store unavailable: ") + what + " failed with error " +
         std::to_string(GetLastError());
}

}  // namespace

CredentialResult read_credential(const std::string& name) {
  PCREDENTIALW cred = nullptr;
  const std::wstring target = target_of(name);
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
    // Not found and a store that cannot be read both count as no credential.
    return CredentialResult{};
  }
  CredentialResult r;
  // The blob is copied by its size, since it need not end in a NUL, and before CredFree releases
  // the memory it lies in.
  r.value =
      std::string(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
  CredFree(cred);
  return r;
}

CredentialResult write_credential(const std::string& name, const std::string& secret) {
  // Not const, because TargetName takes a writable pointer. `cred` only points into `target` and
  // `secret`, so both must outlive the CredWriteW call.
  std::wstring target = target_of(name);
  CREDENTIALW cred{};
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = target.data();
  cred.CredentialBlobSize = static_cast<DWORD>(secret.size());
  cred.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
  // Kept for this user's later logons on this computer, not carried to others.
  cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
  // A credential already stored under the same target and type is replaced.
  if (!CredWriteW(&cred, 0))
    return CredentialResult{false, std::nullopt, last_error_text("CredWrite")};
  return CredentialResult{};
}

CredentialResult delete_credential(const std::string& name) {
  const std::wstring target = target_of(name);
  // Deleting a name that has no credential counts as success, so a repeated delete does no harm.
  if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND) {
    return CredentialResult{false, std::nullopt, last_error_text("CredDelete")};
  }
  return CredentialResult{};
}

}  // namespace kelu::platform
