#pragma once
// Native commands for the interface's two secrets: read, write and delete one named credential.

#include <string_view>

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::app {

// The entries the interface may use; any other name is refused.
inline constexpr std::string_view credential_member_session = "memberSession";
inline constexpr std::string_view credential_proxy_password = "customProxyPassword";

// Like invoke_handler: true when the name is one of read_credential_cmd, write_credential_cmd,
// delete_credential_cmd (and then it answers).
bool credential_handler(std::string_view name, const core::Args& args,
                        const core::Responder& respond);

}  // namespace kelu::app
