/*
 * Sends the page's first requests before the page asks for them. set_start_requests_cmd stores a
 * filtered list in a plan file; start_early_requests reads that plan on a worker, puts the session
 * into each request and sends it. The page then collects the answers, either one by one through
 * answer_early_request or together through take_start_replies_cmd. Each request is an Early shared
 * by the list and its send callback. Reply and taker may come in either order, and the state's
 * mutex decides which finds the other.
 */
#include "app/start_requests.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/task_pool.hpp"
#include "platform/files.hpp"

namespace kelu::app {
namespace {

constexpr std::size_t max_requests = 8;
constexpr std::uint64_t max_plan_bytes = std::uint64_t{256} * 1024;

// Whoever comes first leaves something here: `arrived` leaves the reply, or a taker leaves its
// responder in `waiting`. Both fields are used under the state's mutex. A taker also removes the
// entry from the list, so it serves one taker only.
struct Early {
  std::string key;
  std::chrono::steady_clock::time_point sent;
  std::optional<core::Reply> reply;
  core::Responder waiting;
};

struct State {
  std::mutex mutex;
  std::optional<std::filesystem::path> plan;
  std::string api_base_url;
  std::vector<std::shared_ptr<Early>> early;
};

State& state() {
  static State s;
  return s;
}

// The request as compared: every argument but its id, keys in order (the JSON objects are
// ordered maps), so the page's request and the early one match exactly or not at all.
std::string key_of(nlohmann::json args) {
  // The argument is a copy, so the caller's id stays. The Authorization header is part of the key:
  // a page request with another session does not match and is sent normally.
  args.erase("requestId");
  return args.dump();
}

// Only what the start page sends: a GET below the cloud's address, its session as the mark.
bool sendable(const nlohmann::json& r, const std::string& api_base_url) {
  if (!r.is_object() || api_base_url.empty()) return false;
  const auto method = r.find("method");
  const auto url = r.find("url");
  const auto headers = r.find("headers");
  if (method == r.end() || *method != "GET") return false;
  if (url == r.end() || !url->is_string()) return false;
  const auto& u = url->get_ref<const std::string&>();
  if (u.compare(0, api_base_url.size(), api_base_url) != 0) return false;
  // The prefix must end at a path boundary. With a base ending in "/v1", a url going on as
  // "/v1/me" passes, while "/v10/me" has the same prefix but '0' as its next character and is
  // refused. A url equal to the base passes too.
  if (u.size() > api_base_url.size() && api_base_url.back() != '/' &&
      u[api_base_url.size()] != '/') {
    return false;
  }
  if (headers == r.end() || !headers->is_object()) return false;
  for (const auto& [name, value] : headers->items()) {
    if (!value.is_string()) return false;
  }
  // The plan on disk thus holds the mark in this header, and start_early_requests replaces it with
  // the real session when sending.
  const auto auth = headers->find("Authorization");
  return auth != headers->end() && auth->is_string() &&
         auth->get_ref<const std::string&>() == start_session_mark;
}

// Used both when the plan is written and when it is read back, so a changed file or base address
// cannot bring in other requests. The cap counts accepted requests, not those skipped.
nlohmann::json valid_requests(const nlohmann::json& list, const std::string& api_base_url) {
  nlohmann::json out = nlohmann::json::array();
  if (!list.is_array()) return out;
  for (const auto& r : list) {
    if (out.size() == max_requests) break;
    if (sendable(r, api_base_url)) out.push_back(r);
  }
  return out;
}

std::optional<std::string> write_plan(const std::filesystem::path& path,
                                      const nlohmann::json& requests) {
  // An empty list removes the plan, so the next start sends nothing early.
  if (requests.empty()) return platform::remove_file(path);
  // A torn write leaves a plan that does not parse, which the next start ignores.
  if (!platform::create_parent_folders(path) ||
      !platform::write_whole_file(path, nlohmann::json{{"requests", requests}}.dump())) {
    return "Cannot write " + path.string();
  }
  return std::nullopt;
}

nlohmann::json read_plan(const std::filesystem::path& path) {
  // A file whose size cannot be read counts as one byte too large and gives an empty list. A file
  // of exactly 262144 bytes is still read.
  if (platform::file_size(path).value_or(max_plan_bytes + 1) > max_plan_bytes) {
    return nlohmann::json::array();
  }
  const std::optional<std::string> text = platform::read_whole_file(path);
  if (!text) return nlohmann::json::array();
  // With exceptions off, text that does not parse gives a discarded value, which is not an object
  // and so ends as an empty list below.
  const nlohmann::json plan = nlohmann::json::parse(*text, nullptr, false);
  if (!plan.is_object() || !plan.contains("requests")) return nlohmann::json::array();
  return plan["requests"];
}

// Answers nobody took in time are dropped with their bodies. Under the state's lock.
void drop_expired(std::vector<std::shared_ptr<Early>>& early) {
  const auto now = std::chrono::steady_clock::now();
  // Age counts from sending, not from the answer, so a request still in flight can expire too. Its
  // callback keeps the Early alive and the late reply ends there.
  std::erase_if(early, [&](const auto& e) { return now - e->sent >= start_reply_lifetime; });
}

void arrived(const std::shared_ptr<Early>& early, core::Reply reply) {
  core::Responder waiting;
  {
    std::lock_guard lock(state().mutex);
    if (!early->waiting) {
      early->reply = std::move(reply);
      return;
    }
    waiting = std::move(early->waiting);
  }
  // Called after the lock is released: the mutex is not recursive, so a responder that came back
  // into this code would deadlock.
  waiting(std::move(reply));
}

// The early answers taken by one take_start_replies_cmd, answered when the last is in.
struct Taken {
  std::mutex mutex;
  std::vector<std::string> keys;
  std::vector<std::optional<core::Reply>> replies;
  std::size_t missing = 0;
  core::Responder respond;
};

// {"replies":[{"request":…,"reply":…}]}: the answered requests (a failed one is left to the
// page to send again), each reply's attached strings carried on below its place.
core::Reply replies_answer(std::vector<std::string> keys,
                           std::vector<std::optional<core::Reply>> replies) {
  std::string text = R"({"replies":[)";
  std::vector<core::AttachedString> attached;
  std::size_t n = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Every slot must be filled by now; both callers make sure that `missing` is 0.
    core::Reply& r = *replies[i];
    if (!r.ok) continue;
    if (n > 0) text += ',';
    text += R"({"request":)";
    // The key is already JSON text, so it goes in unquoted.
    text += keys[i];
    text += R"(,"reply":)";
    text += r.text ? *r.text : r.json_text();
    text += '}';
    for (core::AttachedString& a : r.attached) {
      // The index counts the replies written, not the requests. If the second of three failed, the
      // third is written at position 1 and its strings go below "replies", "1", "reply".
      std::vector<std::string> path{"replies", std::to_string(n), "reply"};
      path.insert(path.end(), a.path.begin(), a.path.end());
      attached.push_back({std::move(path), std::move(a.value)});
    }
    ++n;
  }
  text += "]}";
  core::Reply out = core::Reply::success_text(std::move(text));
  out.attached = std::move(attached);
  return out;
}

void take_start_replies(const core::Responder& respond) {
  auto taken = std::make_shared<Taken>();
  taken->respond = respond;
  {
    std::lock_guard lock(state().mutex);
    auto& early = state().early;
    drop_expired(early);
    std::lock_guard own(taken->mutex);
    for (const std::shared_ptr<Early>& e : early) {
      const std::size_t i = taken->keys.size();
      taken->keys.push_back(e->key);
      // Moving an empty optional leaves an empty slot, which is how a request still in flight is
      // told apart.
      taken->replies.emplace_back(std::move(e->reply));
      if (taken->replies.back()) continue;
      ++taken->missing;
      // The slot number is captured, so replies may arrive in any order. With three requests and
      // one already answered, `missing` is 2: the next arrival lowers it to 1 and returns, the
      // last lowers it to 0 and answers for all.
      e->waiting = [taken, i](core::Reply reply) {
        {
          std::lock_guard lock(taken->mutex);
          taken->replies[i] = std::move(reply);
          if (--taken->missing > 0) return;
        }
        taken->respond(replies_answer(std::move(taken->keys), std::move(taken->replies)));
      };
    }
    early.clear();
    // `arrived` needs the state's mutex to find these callbacks, so none has run yet and the count
    // is exact. Either the last callback answers or the line below does, never both.
    if (taken->missing > 0) return;
  }
  respond(replies_answer(std::move(taken->keys), std::move(taken->replies)));
}

}  // namespace

bool start_requests_handler(std::string_view name, const core::Args& args,
                            const core::Responder& respond) {
  if (name == "take_start_replies_cmd") {
    take_start_replies(respond);
    return true;
  }
  if (name != "set_start_requests_cmd") return false;
  std::optional<std::filesystem::path> path;
  std::string base;
  {
    // Copied out so that the file is written without holding the lock.
    std::lock_guard lock(state().mutex);
    path = state().plan;
    base = state().api_base_url;
  }
  const auto list = args.object.find("requests");
  if (list == args.object.end() || !list->is_array()) {
    respond(core::Reply::failure(
        core::invalid_args_text(name, "requests", "expected an array of requests")));
    return true;
  }
  if (!path) {
    respond(core::Reply::failure("The start requests have no place in this build"));
    return true;
  }
  const auto error = write_plan(*path, valid_requests(*list, base));
  respond(error ? core::Reply::failure(*error) : core::Reply::success());
  return true;
}

// The plan's path and base address are stored before the worker starts, so set_start_requests_cmd
// works as soon as this returns.
void start_early_requests(StartRequestsSetup setup) {
  {
    std::lock_guard lock(state().mutex);
    state().plan = setup.plan;
    state().api_base_url = setup.api_base_url;
  }
  core::spawn_blocking([setup = std::move(setup)] {
    const nlohmann::json requests = valid_requests(read_plan(setup.plan), setup.api_base_url);
    if (requests.empty()) return;
    // Asked for only when there is something to send. Without a session nothing is sent early.
    const std::optional<std::string> session = setup.session();
    if (!session || session->empty()) return;
    int n = 0;
    for (nlohmann::json args : requests) {
      args["headers"]["Authorization"] = "Bearer " + *session;
      args["requestId"] = "start-" + std::to_string(++n);
      auto early = std::make_shared<Early>();
      // Computed after the real session is in place, because the page's own request carries it
      // too. The id set above is not part of the key.
      early->key = key_of(args);
      early->sent = std::chrono::steady_clock::now();
      {
        // Listed before it is sent, so that a page request arriving during the send finds it and
        // waits instead of going out twice.
        std::lock_guard lock(state().mutex);
        state().early.push_back(early);
      }
      setup.send(core::Args::from_json(std::move(args)),
                 [early](core::Reply reply) { arrived(early, std::move(reply)); });
    }
  });
}

bool answer_early_request(const core::Args& args, const core::Responder& respond) {
  std::optional<core::Reply> ready;
  {
    std::lock_guard lock(state().mutex);
    auto& early = state().early;
    // Leaves before building a key, so sends cost almost nothing extra once the early requests are
    // used up.
    if (early.empty()) return false;
    drop_expired(early);
    const std::string key = key_of(args.object);
    const auto match =
        std::find_if(early.begin(), early.end(), [&](const auto& e) { return e->key == key; });
    if (match == early.end()) return false;
    // Keeps the Early alive past the erase. A second identical request finds no entry and is sent
    // normally.
    const std::shared_ptr<Early> taken = *match;
    early.erase(match);
    if (taken->reply) {
      ready = std::move(taken->reply);
    } else {
      taken->waiting = respond;  // answered by `arrived`
    }
  }
  if (ready) respond(std::move(*ready));
  return true;
}

// Requests in flight are not stopped; their callbacks still hold their Early, and the replies go
// no further.
void reset_start_requests_for_test() {
  std::lock_guard lock(state().mutex);
  state().plan.reset();
  state().api_base_url.clear();
  state().early.clear();
}

}  // namespace kelu::app
