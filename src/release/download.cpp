/*
 * Runs one download as a chain of callbacks around a shared Job. run_download makes its checks and
 * starts the transfer; an accepted head opens the temporary file, the data sink appends to it, and
 * the completion callback hands flush, close and rename to a blocking task. Failures at any stage
 * go through fail(), which cleans up and reports; success is reported at the end of the blocking
 * task. Progress starts at 0, stays at 94 or below during the body, is 95 before the flush and 100
 * after the rename.
 */
#include "release/download.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

#include "core/task_pool.hpp"
#include "http/clients.hpp"
#include "http/engine.hpp"
#include "http/status_text.hpp"
#include "http/url.hpp"
#include "platform/folders.hpp"

namespace kelu::release {
namespace {

// Guards limits_cell(). Readers get a copy, and run_download takes that copy once per download, so
// a later change affects only downloads started after it.
std::mutex limits_mutex;
DownloadLimits& limits_cell() {
  static DownloadLimits l;
  return l;
}

// Takes the number as a parameter so that the caller can save errno before another call overwrites
// it. Error 2 reads "No such file or directory (os error 2)".
std::string os_error_text(int e) {
  return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")";
}

// The state of one download, shared by its callbacks. An open `file` belongs to the job: whoever
// closes it sets the pointer to null, or the destructor would close it a second time. A non-empty
// `temp_path` tells fail() that there may be a partial file to delete.
struct Job {
  std::function<void(const DownloadProgress&)> progress;
  std::function<void(DownloadOutcome)> done;
  std::filesystem::path final_path;
  std::filesystem::path temp_path;
  std::FILE* file = nullptr;
  std::uint64_t expected = 0;
  std::uint64_t loaded = 0;
  std::chrono::steady_clock::time_point last_report{};
  // A refusal in on_head can only return false, so its text waits here for the completion
  // callback.
  std::string early_error;  // set by the head check

  ~Job() {
    if (file != nullptr) std::fclose(file);
  }
};

// https, or plain http to this machine only (a test server or a local mirror).
bool secure_enough(const std::string& url) {
  auto parsed = http::parse_url(url);
  const auto* parts = std::get_if<http::UrlParts>(&parsed);
  if (parts == nullptr) return false;
  if (parts->scheme == "https") return true;
  return parts->scheme == "http" && parts->host && http::is_loopback_host(*parts->host);
}

std::string already_exists_text(const std::string& name) {
  return "Save error: " + name + " already exists in the Downloads folder";
}

// Closes before it removes, because Windows does not normally delete a file that is still open.
// Checks that fail before temp_path is set have nothing to remove, and a temporary file that was
// never created is no error for remove(). `done` comes last, when the partial file has been dealt
// with.
void fail(const std::shared_ptr<Job>& job, std::string text) {
  if (job->file != nullptr) {
    std::fclose(job->file);
    job->file = nullptr;
  }
  if (!job->temp_path.empty()) {
    std::error_code ec;
    std::filesystem::remove(job->temp_path, ec);
  }
  DownloadOutcome o;
  o.error = std::move(text);
  job->done(std::move(o));
}

}  // namespace

std::string download_progress_to_json(const DownloadProgress& p) {
  return "{\"loaded\":" + std::to_string(p.loaded) + ",\"total\":" + std::to_string(p.total) +
         ",\"percent\":" + std::to_string(static_cast<unsigned>(p.percent)) + "}";
}

DownloadLimits download_limits() {
  std::lock_guard lock(limits_mutex);
  return limits_cell();
}

void set_download_limits_for_test(DownloadLimits limits) {
  std::lock_guard lock(limits_mutex);
  limits_cell() = limits;
}

std::string clean_file_name(std::string_view dest_path) {
  // Both separators count on every system, so a Windows path is also cut correctly elsewhere.
  // "C:\dl\a:b.exe. " gives "a:b.exe. ", then "a_b.exe. " and finally "a_b.exe"; "dir/" has
  // nothing after its separator and gives an empty name.
  auto cut = dest_path.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? dest_path : dest_path.substr(cut + 1);
  std::string out;
  for (char c : name) {
    // Unsigned, because the bytes of non-ASCII UTF-8 characters are negative where char is signed
    // and would all pass for control characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::strchr("<>:\"|?*", c) != nullptr) {
      out.push_back('_');
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  if (out.empty() || out == "." || out == "..") return {};
  return out;
}

void run_download(const std::string& url, const std::string& dest_path,
                  std::function<void(const DownloadProgress&)> progress,
                  std::function<void(DownloadOutcome)> done) {
  auto job = std::make_shared<Job>();
  job->progress = std::move(progress);
  job->done = std::move(done);
  // Sent before any check, so even a download that is refused at once reports a start.
  job->progress(DownloadProgress{0, 0, 0});

  auto parsed = http::parse_url(url);
  if (const auto* err = std::get_if<std::string>(&parsed))
    return fail(job, "Download failed: invalid URL: " + *err);
  if (!secure_enough(url))
    return fail(job, "Download failed: only https addresses are allowed for downloads");
  auto folder = platform::known_folder(platform::Folder::downloads);
  if (!folder) return fail(job, "Save error: the Downloads folder cannot be determined");
  std::string name = clean_file_name(dest_path);
  if (name.empty()) return fail(job, "Save error: the destination has no file name");
  job->final_path = *folder / name;
  // A file the user already has is never replaced; the page then asks again under a free name.
  if (std::error_code ec; std::filesystem::exists(job->final_path, ec)) {
    return fail(job, already_exists_text(name));
  }
  std::random_device rd;
  // In the same folder as the final file, so that the rename stays within one file system.
  // "setup.exe" may become ".setup.exe.48213.part"; the random number keeps repeated downloads of
  // one name apart.
  job->temp_path = *folder / ("." + name + "." + std::to_string(rd() % 1000000) + ".part");

  http::TransferRequest req;
  req.url = url;
  auto limits = download_limits();
  req.connect_timeout_ms = limits.connect_timeout_ms;
  req.stall_seconds = limits.stall_seconds;
  req.started = std::chrono::steady_clock::now();
  // The same rule as for the first address, so an https download cannot be redirected to plain
  // http on another host.
  req.redirect_allowed = secure_enough;

  http::StreamSink sink;
  // The sink's callbacks hold the job weakly; the completion callback below owns it. If the job is
  // gone, they return false to end the transfer.
  std::weak_ptr<Job> weak = job;
  sink.on_head = [weak](const http::ResponseHead& head) {
    auto j = weak.lock();
    if (!j) return false;
    if (head.status < 200 || head.status > 299) {
      std::string_view reason = http::status_reason(head.status);
      j->early_error =
          "Download failed (" + std::to_string(head.status) + " " +
          (reason.empty() ? std::string("<unknown status code>") : std::string(reason)) + ")";
      return false;
    }
    j->expected = head.content_length.value_or(0);
    errno = 0;
    // Opened only after a 2xx status, so an error page never becomes a file. errno is cleared
    // first so that a failed open cannot report an older error.
    j->file = std::fopen(j->temp_path.string().c_str(), "wb");
    if (j->file == nullptr) {
      j->early_error = "Save error: " + os_error_text(errno);
      return false;
    }
    return true;
  };
  sink.on_data = [weak](const char* data, std::size_t len, std::string& error) {
    auto j = weak.lock();
    if (!j) return false;
    if (std::fwrite(data, 1, len, j->file) != len) {
      error = "Save error: " + os_error_text(errno);
      return false;
    }
    j->loaded += len;
    auto now = std::chrono::steady_clock::now();
    // At most one message per 100 ms, whatever the size of the chunks. With 1000 bytes expected
    // and 500 loaded, the percent is 500 * 94 / 1000 = 47. Without a content length it stays 0 and
    // the total is simply what has arrived so far.
    if (now - j->last_report >= std::chrono::milliseconds(100)) {
      j->last_report = now;
      std::uint64_t total = std::max(j->expected, j->loaded);
      // Below 95 until the whole body is in: 95 and 100 stay the completion stages.
      auto percent = static_cast<std::uint8_t>(
          j->expected > 0 ? std::min<std::uint64_t>(94, j->loaded * 94 / total) : 0);
      j->progress(DownloadProgress{j->loaded, total, percent});
    }
    return true;
  };

  http::start_transfer(
      http::direct_client(), std::move(req),
      [job](const http::TransferResult& r) {
        using Kind = http::TransferResult::Kind;
        // Comes before the switch, because on_head's own text says more than the kind of result
        // that its refusal leads to.
        if (!job->early_error.empty()) return fail(job, job->early_error);
        switch (r.kind) {
          case Kind::send_error:
          case Kind::part_error:
          case Kind::cancelled: return fail(job, "Download failed: " + r.error);
          case Kind::body_error:
            // on_data's write errors already carry this prefix and pass unchanged; other body
            // errors are reported as read errors.
            if (r.error.rfind("Save error: ", 0) == 0) return fail(job, r.error);
            return fail(job, "Download read error: " + r.error);
          case Kind::stopped: return fail(job, "Download failed: stopped");
          case Kind::response: break;
        }
        if (job->file == nullptr) {
          // An empty body never reaches the data sink; the file still has to exist.
          job->file = std::fopen(job->temp_path.string().c_str(), "wb");
          if (job->file == nullptr) return fail(job, "Save error: " + os_error_text(errno));
        }
        std::uint64_t n = job->loaded;
        // Flushing and renaming touch the disk: not on the engine thread.
        core::spawn_blocking([job, n] {
          job->progress(DownloadProgress{n, std::max(job->expected, n), 95});
          bool flushed = std::fflush(job->file) == 0;
          // Saved at once, because fclose may change errno. When both calls fail, the error of the
          // close is the one reported.
          int e = errno;
          bool closed = std::fclose(job->file) == 0;
          if (!closed) e = errno;
          job->file = nullptr;
          if (!flushed || !closed) return fail(job, "Save error: " + os_error_text(e));
          std::error_code ec;
          // Checked a second time, since a file of this name may have appeared during the transfer
          // and a rename would replace it on POSIX systems.
          if (std::filesystem::exists(job->final_path, ec)) {
            return fail(job, already_exists_text(job->final_path.filename().string()));
          }
          std::filesystem::rename(job->temp_path, job->final_path, ec);
          if (ec) return fail(job, "Save error: " + ec.message());
          // The temporary name no longer exists, so the job has nothing left to clean up.
          job->temp_path.clear();
          job->progress(DownloadProgress{n, n, 100});
          DownloadOutcome o;
          o.ok = true;
          o.bytes = n;
          o.saved = job->final_path;
          job->done(std::move(o));
        });
      },
      std::move(sink));
}

}  // namespace kelu::release
