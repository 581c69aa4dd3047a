#pragma once
// Host -> page messages on a channel that the page passed as an argument ({"__channel": id}).

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

namespace kelu::core {

using ChannelSink = std::function<void(std::uint64_t channel, nlohmann::json message)>;

// Installed by the shell once its window exists; tests install their own.
void set_channel_sink(ChannelSink sink);
// Safe from any thread; a message without a sink is dropped.
void send_channel(std::uint64_t channel, nlohmann::json message);

}  // namespace kelu::core
