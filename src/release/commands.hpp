#pragma once
// download_release as the dispatcher calls it.

#include "core/args.hpp"
#include "core/reply.hpp"

namespace kelu::release {

// Returns at once; decodes `args` (url, destPath, onProgress) in the task, reports progress on
// the channel through core::send_channel and answers the byte count or one error text.
void download_release(core::Args args, core::Responder respond);

}  // namespace kelu::release
