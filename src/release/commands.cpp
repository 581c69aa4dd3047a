#include "release/commands.hpp"

#include "app/channel.hpp"
#include "app/task_pool.hpp"
#include "release/download.hpp"

namespace kelu::release {

void download_release(app::Args args, app::Responder respond) {
  app::spawn([args = std::move(args), respond = std::move(respond)]() mutable {
    std::string url, dest;
    std::uint64_t channel = 0;
    try {
      url = app::required_string(args, "download_release", "url");
      dest = app::required_string(args, "download_release", "destPath");
      channel = app::required_channel(args, "download_release", "onProgress");
    } catch (const app::ArgError& e) {
      respond(app::Reply::failure(e.what()));
      return;
    }
    run_download(
        std::move(url), std::move(dest),
        [channel](const DownloadProgress& p) {
          // A page that has gone away does not stop the download.
          try {
            app::send_channel(channel, nlohmann::json::parse(download_progress_to_json(p)));
          } catch (...) {
          }
        },
        [respond = std::move(respond)](DownloadOutcome o) {
          if (o.ok) {
            respond(app::Reply::success(o.bytes));
          } else {
            respond(app::Reply::failure(std::move(o.error)));
          }
        });
  });
}

}  // namespace kelu::release
