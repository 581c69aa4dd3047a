#include "app/credential_commands.hpp"

#include "platform/credential_store.hpp"

namespace kelu::app {
namespace {

std::string allowed_name(const core::Args& args, std::string_view command) {
  std::string name = core::required_string(args, command, "name");
  if (name != credential_member_session && name != credential_proxy_password) {
    throw core::ArgError(core::invalid_args_text(command, "name", "unknown credential " + name));
  }
  return name;
}

core::Reply answer(const platform::CredentialResult& r, bool with_value) {
  if (!r.ok) return core::Reply::failure(r.error);
  if (with_value && r.value) return core::Reply::success(*r.value);
  return core::Reply::success();
}

}  // namespace

bool credential_handler(std::string_view name, const core::Args& args,
                        const core::Responder& respond) {
  enum { read, write, erase } kind;
  if (name == "read_credential_cmd") {
    kind = read;
  } else if (name == "write_credential_cmd") {
    kind = write;
  } else if (name == "delete_credential_cmd") {
    kind = erase;
  } else {
    return false;
  }
  try {
    const std::string entry = allowed_name(args, name);
    switch (kind) {
      case read: respond(answer(platform::read_credential(entry), true)); break;
      case write:
        respond(answer(
            platform::write_credential(entry, core::required_string(args, name, "secret")), false));
        break;
      case erase: respond(answer(platform::delete_credential(entry), false)); break;
    }
  } catch (const core::ArgError& e) {
    respond(core::Reply::failure(e.what()));
  }
  return true;
}

}  // namespace kelu::app
