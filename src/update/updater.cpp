/*
 * Looks for a newer release and, in a separate call, downloads, verifies and installs it.
 * check_for_update fetches the endpoint's JSON, has parse_manifest reduce it to one platform's
 * Manifest, and reports that Manifest only if compare_versions ranks it above the installed
 * version. download_and_install takes such a Manifest and collects the package in a shared
 * PackageJob; when the transfer ends well, finish_install runs verify_package on those bytes and
 * then passes the same bytes to the platform installer. Both network paths put their address
 * through transport_allowed before a transfer starts, and both report failure as text through
 * their callback.
 */
#include "update/updater.hpp"

#include <memory>
#include <mutex>

#include "core/task_pool.hpp"
#include "http/clients.hpp"
#include "http/engine.hpp"
#include "http/url.hpp"
#include "platform/update_install.hpp"
#include "update/minisign.hpp"
#include "update/version.hpp"

namespace kelu::update {
namespace {

std::string status_text(int status) {
  return "the update server answered HTTP " + std::to_string(status);
}

// A member of another type counts as absent: "version": 108 yields an empty text, so
// parse_manifest reports a missing version instead of get throwing.
std::string text_member(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The state of one download, shared by the sink callbacks, the completion callback and the install
// task. early_error holds a refusal made while reading the response head, already worded as the
// final error.
struct PackageJob {
  UpdateSettings settings;
  Manifest manifest;
  std::function<void(nlohmann::json)> on_event;
  std::function<void(std::string)> done;
  std::string bytes;
  std::string early_error;
};

// Works on a blocking task, so checking and writing a large package does not hold up the thread
// that delivered the transfer's end. The captured job keeps the bytes alive until done has been
// called.
void finish_install(const std::shared_ptr<PackageJob>& job) {
  core::spawn_blocking([job] {
    // This must stay ahead of the install call: a non-empty reason ends the task with nothing
    // written.
    if (std::string why = verify_package(job->settings, job->manifest, job->bytes); !why.empty()) {
      return job->done("Update signature check failed: " + why);
    }
    auto error = platform::install_update_package(job->bytes, job->settings.target);
    job->done(error ? "Update install failed: " + *error : std::string());
  });
}

}  // namespace

// An address that does not parse or names no host is refused before its scheme is looked at.
bool transport_allowed(const std::string& url) {
  auto parsed = http::parse_url(url);
  const auto* parts = std::get_if<http::UrlParts>(&parsed);
  if (parts == nullptr || !parts->host) return false;
  if (parts->scheme == "https") return true;
  return parts->scheme == "http" && http::is_loopback_host(*parts->host);
}

std::variant<Manifest, std::string> parse_manifest(std::string_view body,
                                                   std::string_view platform) {
  // The false argument turns exceptions off: malformed text gives a discarded value, caught just
  // below together with valid JSON whose top level is not an object.
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::string("the update manifest is not valid JSON");
  Manifest m;
  // Keeps the whole document, including members and platforms that the fields below do not cover.
  m.raw = j;
  m.version = text_member(j, "version");
  if (m.version.empty()) return std::string("the update manifest names no version");
  m.notes = text_member(j, "notes");
  m.pub_date = text_member(j, "pub_date");
  auto platforms = j.find("platforms");
  if (platforms == j.end() || !platforms->is_object())
    return std::string("the update manifest lists no platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object()) {
    return "the update manifest has no package for " + std::string(platform);
  }
  m.url = text_member(*entry, "url");
  m.signature = text_member(*entry, "signature");
  if (m.url.empty() || m.signature.empty()) {
    return "the update manifest's package for " + std::string(platform) +
           " has no address or signature";
  }
  // Checked here as well as before the download, so an update that could not be fetched is not
  // offered in the first place.
  if (!transport_allowed(m.url)) return std::string("the update package address must use https");
  return m;
}

// A refused setting calls done before this function returns; otherwise done is called from the
// transfer's completion callback.
void check_for_update(const UpdateSettings& settings, std::function<void(CheckOutcome)> done) {
  // Borrows done, so it is usable only until done is moved into the completion callback, which
  // therefore defines its own fail.
  auto fail = [&done](const std::string& text) {
    done(CheckOutcome{std::nullopt, "Update check failed: " + text});
  };
  if (settings.endpoint.empty()) return fail("this build has no update address");
  if (!transport_allowed(settings.endpoint)) return fail("the update address must use https");
  if (settings.public_key.empty()) return fail("this build has no update signing key");
  http::TransferRequest req;
  req.url = settings.endpoint;
  req.headers = {{"Accept", "application/json"}};
  req.total_timeout_ms = settings.check_timeout_ms;
  req.redirect_allowed = transport_allowed;
  http::start_transfer(
      http::direct_client(), std::move(req),
      [settings, done = std::move(done)](const http::TransferResult& r) {
        auto fail = [&done](const std::string& text) {
          done(CheckOutcome{std::nullopt, "Update check failed: " + text});
        };
        using Kind = http::TransferResult::Kind;
        if (r.kind != Kind::response)
          return fail("network error: " + (r.error.empty() ? std::string("no answer") : r.error));
        if (r.head.status < 200 || r.head.status > 299) return fail(status_text(r.head.status));
        auto parsed = parse_manifest(r.body, settings.platform);
        if (auto* why = std::get_if<std::string>(&parsed)) return fail(*why);
        auto& m = std::get<Manifest>(parsed);
        auto order = compare_versions(m.version, settings.current_version);
        if (!order)
          return fail("the update manifest's version \"" + m.version + "\" is not a version");
        // An equal or older manifest version is no error: 1.0.8 offered to an installed 1.0.9
        // gives an outcome with neither update nor error set.
        if (*order <= 0) return done(CheckOutcome{});
        done(CheckOutcome{std::move(m), {}});
      });
}

std::string verify_package(const UpdateSettings& settings, const Manifest& manifest,
                           std::string_view package) {
  auto key = parse_public_key(settings.public_key);
  if (auto* why = std::get_if<std::string>(&key)) return *why;
  auto sig = parse_signature(manifest.signature);
  if (auto* why = std::get_if<std::string>(&sig)) return *why;
  const auto& s = std::get<Signature>(sig);
  // The signature is checked before the trusted comment is read, because the version in that
  // comment means something only once verify has confirmed it.
  if (std::string why = verify(std::get<PublicKey>(key), s, package); !why.empty()) return why;
  // A validly signed older package under a newer manifest version would be a downgrade.
  std::string signed_version = trusted_comment_value(s.trusted_comment, "version");
  if (signed_version.empty()) return "the signature does not name the version it is for";
  // Compares the texts, not the ranks: "v1.0.8" and "1.0.8" are refused as different although
  // compare_versions calls them equal.
  if (signed_version != manifest.version) {
    return "the package is signed for version " + signed_version + ", not " + manifest.version;
  }
  // Repeats the comparison of check_for_update, since this function accepts whatever manifest its
  // caller passes.
  auto order = compare_versions(signed_version, settings.current_version);
  if (!order || *order <= 0)
    return "the signed version " + signed_version + " is not newer than the installed one";
  return {};
}

void download_and_install(const UpdateSettings& settings, const Manifest& manifest,
                          std::function<void(nlohmann::json)> on_event,
                          std::function<void(std::string)> done) {
  auto job = std::make_shared<PackageJob>();
  job->settings = settings;
  job->manifest = manifest;
  job->on_event = std::move(on_event);
  job->done = std::move(done);
  // The callback was moved into the job above, so it has to be called from there. This refusal
  // arrives before the function returns.
  if (!transport_allowed(manifest.url))
    return job->done("Update download failed: the package address must use https");

  http::TransferRequest req;
  req.url = manifest.url;
  req.connect_timeout_ms = 30000;
  req.stall_seconds = 30;
  req.redirect_allowed = transport_allowed;
  http::StreamSink sink;
  // The sink only observes the job, while the completion callback owns it. Once that owner is
  // gone, lock fails and the sink callbacks return false.
  std::weak_ptr<PackageJob> weak = job;
  sink.on_head = [weak](const http::ResponseHead& head) {
    auto j = weak.lock();
    if (!j) return false;
    if (head.status < 200 || head.status > 299) {
      j->early_error = "Update download failed: " + status_text(head.status);
      return false;
    }
    // Refuses an oversized package before its body is stored; a length equal to the limit still
    // passes.
    if (head.content_length && *head.content_length > j->settings.max_package_bytes) {
      j->early_error = "Update download failed: the package is too large";
      return false;
    }
    // Starts as an empty object so that the Started event has a data member even when the length
    // is unknown.
    nlohmann::json data = nlohmann::json::object();
    if (head.content_length) data["contentLength"] = *head.content_length;
    j->on_event({{"event", "Started"}, {"data", data}});
    return true;
  };
  sink.on_data = [weak](const char* data, std::size_t len, std::string& error) {
    auto j = weak.lock();
    if (!j) return false;
    // The head may give no length, so the limit is applied again to the real bytes, before
    // appending, and the buffer never grows past it.
    if (j->bytes.size() + len > j->settings.max_package_bytes) {
      error = "the package is too large";
      return false;
    }
    j->bytes.append(data, len);
    j->on_event({{"event", "Progress"}, {"data", {{"chunkLength", len}}}});
    return true;
  };
  http::start_transfer(
      http::direct_client(), std::move(req),
      [job](const http::TransferResult& r) {
        using Kind = http::TransferResult::Kind;
        // Looked at first, because a refusal by on_head has a more exact text than the transfer's
        // own result.
        if (!job->early_error.empty()) return job->done(job->early_error);
        if (r.kind != Kind::response) {
          return job->done("Update download failed: network error: " +
                           (r.error.empty() ? std::string("stopped") : r.error));
        }
        if (job->bytes.empty()) {
          // An empty body never reaches the sink: still one Started, and nothing to install.
          return job->done("Update download failed: the package is empty");
        }
        // Finished means that the bytes have arrived, not that they are verified or installed;
        // that outcome comes only through done.
        job->on_event({{"event", "Finished"}});
        finish_install(job);
      },
      std::move(sink));
}

}  // namespace kelu::update
