/*
 * Answers the commands that read, write and delete a named secret, passing each to a replaceable
 * store. start_credential_reads puts one background read per entry into a shared map; read_entry
 * answers from that map until the deadline passes, then from the store. A write or delete first
 * takes the entry out of the map and waits for its read, so later reads go to the store. One mutex
 * guards the store, the map and the deadline, and it is released before any store call or wait.
 */
#include "app/credential_commands.hpp"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/task_pool.hpp"

namespace kelu::app {
namespace {

struct Credentials {
  std::mutex mutex;
  CredentialStore store;
  std::map<std::string, std::shared_future<platform::CredentialResult>> early;
  std::chrono::steady_clock::time_point early_until;
};

Credentials& credentials() {
  static Credentials c;
  return c;
}

// Returns a copy, so that a slow store call runs without the mutex and keeps its own functions
// even if use_credential_store replaces the store meanwhile.
CredentialStore current_store() {
  std::lock_guard lock(credentials().mutex);
  return credentials().store;
}

using EarlyRead = std::shared_future<platform::CredentialResult>;

// The early read of the entry, taken out.
std::optional<EarlyRead> take_early(const std::string& name) {
  std::lock_guard lock(credentials().mutex);
  auto it = credentials().early.find(name);
  if (it == credentials().early.end()) return std::nullopt;
  auto read = std::move(it->second);
  credentials().early.erase(it);
  return read;
}

// The early read while the start lasts (it answers each of the start's reads); after that the
// store is read again. It stays in the map so that replacing the store can wait for it.
std::optional<EarlyRead> early_for_read(const std::string& name) {
  std::lock_guard lock(credentials().mutex);
  auto it = credentials().early.find(name);
  if (it == credentials().early.end()) return std::nullopt;
  if (std::chrono::steady_clock::now() >= credentials().early_until) return std::nullopt;
  return it->second;
}

platform::CredentialResult read_entry(const std::string& name) {
  if (auto early = early_for_read(name)) {
    try {
      // Waits if the read is still running. A shared_future can be read repeatedly, so several
      // reads of one entry get the same result.
      return early->get();
    } catch (const std::future_error&) {
      // Dropped unstarted by the shut-down of the pools: read now.
    }
  }
  return current_store().read(name);
}

// A write or delete lands after a running early read, which then answers nobody.
void drop_early(const std::string& name) {
  if (auto early = take_early(name)) early->wait();
}

// Throws ArgError for an unknown name, so a refused name never reaches the store or the map.
std::string allowed_name(const core::Args& args, std::string_view command) {
  std::string name = core::required_string(args, command, "name");
  if (name != credential_member_session && name != credential_proxy_password) {
    throw core::ArgError(core::invalid_args_text(command, "name", "unknown credential " + name));
  }
  return name;
}

// An entry that does not exist is a success without a value, not a failure.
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
      case read: respond(answer(read_entry(entry), true)); break;
      case write: {
        // Taken before drop_early: an ArgError thrown here leaves the early read in use.
        const std::string secret = core::required_string(args, name, "secret");
        drop_early(entry);
        respond(answer(current_store().write(entry, secret), false));
        break;
      }
      case erase:
        drop_early(entry);
        respond(answer(current_store().erase(entry), false));
        break;
    }
  } catch (const core::ArgError& e) {
    respond(core::Reply::failure(e.what()));
  }
  return true;
}

std::optional<std::string> stored_member_session() {
  const platform::CredentialResult r = read_entry(std::string(credential_member_session));
  // A failed read looks the same to the caller as no session: both give nullopt.
  return r.ok ? r.value : std::nullopt;
}

void start_credential_reads(std::chrono::milliseconds start) {
  const CredentialStore store = current_store();
  {
    // The deadline is set before the entries go in; otherwise a read could find an entry with the
    // old deadline and pass it over.
    std::lock_guard lock(credentials().mutex);
    credentials().early_until = std::chrono::steady_clock::now() + start;
  }
  for (std::string_view entry : {credential_member_session, credential_proxy_password}) {
    // The task can only be moved, so a shared_ptr lets a copyable lambda hold it. If the lambda is
    // destroyed without running, the future reports a broken promise, which read_entry catches.
    auto read = std::make_shared<std::packaged_task<platform::CredentialResult()>>(
        [store, name = std::string(entry)] { return store.read(name); });
    {
      // The future is in the map before the task is queued, so a command that comes first waits
      // for this read instead of starting another.
      std::lock_guard lock(credentials().mutex);
      credentials().early.insert_or_assign(std::string(entry), read->get_future().share());
    }
    core::spawn_blocking([read] { (*read)(); });
  }
}

void use_credential_store(CredentialStore store) {
  // No early read may still be running against the store being replaced.
  std::map<std::string, EarlyRead> running;
  {
    std::lock_guard lock(credentials().mutex);
    running.swap(credentials().early);
  }
  for (auto& entry : running) entry.second.wait();
  std::lock_guard lock(credentials().mutex);
  credentials().store = std::move(store);
}

}  // namespace kelu::app
