/*
 * Holds the one installed sink and passes messages to it on the sender's thread.
 */
#include "core/channel.hpp"

#include <mutex>

namespace kelu::core {
namespace {
std::mutex sink_mutex;
ChannelSink& sink_cell() {
  static ChannelSink sink;
  return sink;
}
}  // namespace

void set_channel_sink(ChannelSink sink) {
  std::lock_guard lock(sink_mutex);
  sink_cell() = std::move(sink);
}

void send_channel(std::uint64_t channel, nlohmann::json message) {
  ChannelSink sink;
  {
    std::lock_guard lock(sink_mutex);
    sink = sink_cell();
  }
  // Runs outside the lock, so a sink may itself send or replace the sink without deadlock.
  if (sink) sink(channel, std::move(message));
}

}  // namespace kelu::core
