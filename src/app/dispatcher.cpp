/*
 * Maps a command name to a Cmd through a fixed table and runs it in one of two ways. Sending and
 * downloading get the responder itself and may answer later; the other commands run on the calling
 * thread in run_sync, which returns one reply for invoke_handler to send. A send is first offered
 * to answer_early_request, which may already hold or await its answer. An unknown name returns
 * false with the responder unused, so the caller can still answer it.
 */
#include "app/dispatcher.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/start_requests.hpp"
#include "http/commands.hpp"
#include "release/commands.hpp"
#include "request_log/commands.hpp"
#include "response_display/commands.hpp"

namespace kelu::app {
namespace {

enum class Cmd {
  download_release,
  get_request_logs,
  send_http_request,
  cancel_http_request,
  clear_request_logs_cmd,
  set_request_log_user_cmd,
  get_response_display_cmd,
  set_response_display_cmd,
  touch_response_display_cmd,
  clear_response_display_cmd,
  load_response_display_store_cmd,
};

struct Entry {
  std::string_view name;
  Cmd cmd;
};

// A new command needs an enumerator, a row here with the array size raised, and a case in run_sync
// or a branch in invoke_handler. Its name must also fit the length limits in match.
constexpr std::array<Entry, 11> commands{{
    {"download_release", Cmd::download_release},
    {"get_request_logs", Cmd::get_request_logs},
    {"send_http_request", Cmd::send_http_request},
    {"cancel_http_request", Cmd::cancel_http_request},
    {"clear_request_logs_cmd", Cmd::clear_request_logs_cmd},
    {"set_request_log_user_cmd", Cmd::set_request_log_user_cmd},
    {"get_response_display_cmd", Cmd::get_response_display_cmd},
    {"set_response_display_cmd", Cmd::set_response_display_cmd},
    {"touch_response_display_cmd", Cmd::touch_response_display_cmd},
    {"clear_response_display_cmd", Cmd::clear_response_display_cmd},
    {"load_response_display_store_cmd", Cmd::load_response_display_store_cmd},
}};

// Exact, case-sensitive; names outside 16..31 bytes cannot match and are refused at once.
std::optional<Cmd> match(std::string_view name) {
  // The limits are the shortest and longest names in the table: "download_release" has 16 bytes
  // and "load_response_display_store_cmd" has 31. A name outside them would be refused here even
  // if it had a row.
  if (name.size() < 16 || name.size() > 31) return std::nullopt;
  for (const Entry& e : commands) {
    if (e.name.size() == name.size() && e.name == name) return e.cmd;
  }
  return std::nullopt;
}

// For commands that return only an optional error text: no text means success.
core::Reply from_error(const std::optional<std::string>& error) {
  return error ? core::Reply::failure(*error) : core::Reply::success();
}

// Argument errors leave as exceptions, which invoke_handler turns into failure replies.
core::Reply run_sync(Cmd cmd, std::string_view name, const core::Args& args) {
  switch (cmd) {
    case Cmd::get_request_logs: {
      // Without a limit in the arguments, the request log's own default applies.
      std::uint64_t limit =
          core::optional_u64(args, name, "limit").value_or(request_log::request_log_default_limit);
      return core::Reply::success_text(request_log::get_request_logs(limit));
    }
    case Cmd::cancel_http_request:
      return from_error(http::cancel_http_request(core::required_string(args, name, "requestId")));
    case Cmd::clear_request_logs_cmd: return from_error(request_log::clear_request_logs_cmd());
    case Cmd::set_request_log_user_cmd: {
      auto user_id = core::optional_string(args, name, "userId");
      auto user_label = core::optional_string(args, name, "userLabel");
      request_log::set_request_log_user_cmd(std::move(user_id), std::move(user_label));
      return core::Reply::success();
    }
    case Cmd::get_response_display_cmd:
      return core::Reply::success_text(
          response_display::get_response_display_cmd(core::required_string(args, name, "key")));
    case Cmd::set_response_display_cmd: return response_display::set_response_display_cmd(args);
    case Cmd::touch_response_display_cmd:
      return from_error(
          response_display::touch_response_display_cmd(core::required_string(args, name, "key")));
    case Cmd::clear_response_display_cmd:
      return from_error(
          response_display::clear_response_display_cmd(core::required_string(args, name, "key")));
    case Cmd::load_response_display_store_cmd:
      return core::Reply::success_text(response_display::load_response_display_store_cmd());
    // invoke_handler hands these two over before it calls run_sync. They are listed so that the
    // switch names every Cmd without a default.
    case Cmd::download_release:
    case Cmd::send_http_request: break;
  }
  return core::Reply::failure("Command " + std::string(name) + " not found");
}

}  // namespace

bool invoke_handler(std::string_view name, core::Args args, core::Responder respond) {
  const std::optional<Cmd> cmd = match(name);
  if (!cmd) return false;
  // Sending and downloading never run inline: the task decodes its own arguments.
  if (*cmd == Cmd::send_http_request) {
    // Takes the responder by reference, so after a false return it is still there to be moved into
    // the real send.
    if (answer_early_request(args, respond)) return true;
    http::send_http_request(args, std::move(respond));
    return true;
  }
  if (*cmd == Cmd::download_release) {
    release::download_release(std::move(args), std::move(respond));
    return true;
  }
  core::Reply reply;
  try {
    reply = run_sync(*cmd, name, args);
  } catch (const core::ArgError& e) {
    reply = core::Reply::failure(e.what());
  } catch (const std::exception& e) {
    reply = core::Reply::failure(e.what());
  }
  // Outside the try block, so that an exception from the responder is not caught above and
  // answered a second time.
  respond(std::move(reply));
  return true;
}

}  // namespace kelu::app
