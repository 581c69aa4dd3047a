#pragma once
// download_release as the dispatcher calls it.

#include "app/args.hpp"
#include "app/reply.hpp"

namespace kelu::release {

// Returns at once; decodes `args` (url, destPath, onProgress) in the task, reports progress on
// the channel through app::send_channel and answers the byte count or one error text.
void download_release(app::Args args, app::Responder respond);

}  // namespace kelu::release
