/*
 * Connects the download_release command to run_download: a pooled task decodes the arguments, then
 * progress goes to the page's channel and the outcome becomes the one reply. A missing or wrong
 * argument is answered before any transfer starts.
 */
#include "release/commands.hpp"

#include "core/channel.hpp"
#include "core/task_pool.hpp"
#include "release/download.hpp"

namespace kelu::release {

void download_release(core::Args args, core::Responder respond) {
  core::spawn([args = std::move(args), respond = std::move(respond)]() mutable {
    std::string url, dest;
    std::uint64_t channel = 0;
    try {
      url = core::required_string(args, "download_release", "url");
      dest = core::required_string(args, "download_release", "destPath");
      channel = core::required_channel(args, "download_release", "onProgress");
    } catch (const core::ArgError& e) {
      respond(core::Reply::failure(e.what()));
      return;
    }
    run_download(
        url, dest,
        [channel](const DownloadProgress& p) {
          // A page that has gone away does not stop the download.
          try {
            core::send_channel(channel, nlohmann::json::parse(download_progress_to_json(p)));
          } catch (...) {
          }
        },
        [respond = std::move(respond)](DownloadOutcome o) {
          if (o.ok) {
            respond(core::Reply::success(o.bytes));
          } else {
            respond(core::Reply::failure(std::move(o.error)));
          }
        });
  });
}

}  // namespace kelu::release
