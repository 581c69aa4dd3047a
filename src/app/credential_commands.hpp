#pragma once
// Native commands for the interface's two secrets: read, write and delete one named credential.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/args.hpp"
#include "core/reply.hpp"
#include "platform/credential_store.hpp"

namespace kelu::app {

// The entries the interface may use; any other name is refused.
inline constexpr std::string_view credential_member_session = "memberSession";
inline constexpr std::string_view credential_proxy_password = "customProxyPassword";

// Like invoke_handler: true when the name is one of read_credential_cmd, write_credential_cmd,
// delete_credential_cmd (and then it answers).
bool credential_handler(std::string_view name, const core::Args& args,
                        const core::Responder& respond);

// Reads both entries on a worker as the program starts: the page's first reads hold its first
// render back (the start script's and the interface's own read of the session), and they are
// answered from this read during `start`; a write or delete of the entry drops it.
void start_credential_reads(std::chrono::milliseconds start = std::chrono::seconds(10));

// The stored member session (empty or nullopt when there is none), read as the commands read it.
std::optional<std::string> stored_member_session();

// The store the commands use (the platform's by default); tests put a fake in its place.
struct CredentialStore {
  std::function<platform::CredentialResult(const std::string&)> read = platform::read_credential;
  std::function<platform::CredentialResult(const std::string&, const std::string&)> write =
      platform::write_credential;
  std::function<platform::CredentialResult(const std::string&)> erase = platform::delete_credential;
};
void use_credential_store(CredentialStore store);

}  // namespace kelu::app
