// Offline jobs on whole tracks, shared by larkspin-kit and the tests: open
// a file the way the player does, and render a channel through the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/SoundEngine.h"

namespace larkspin::engine {

struct OpenedTrack {
  ChannelHandle handle = kNoChannel;
  ChannelKind kind = ChannelKind::Stream;
  std::uint64_t length = 0;  // bytes for a stream, orders for a module
};

// Like the player: first as a stream, then as a module. Nothing when the
// file opens as neither.
[[nodiscard]] std::optional<OpenedTrack> openTrack(AudioEngine& engine, const std::string& path);

// Receives rendered frames (interleaved stereo); false stops the rendering.
using FrameSink = std::function<bool(std::span<const float>)>;

// Plays h from its start on an offline engine and feeds what the engine
// renders to sink until the channel has played out or maxFrames are done.
// Returns the frames rendered.
std::uint64_t renderChannel(SoundEngine& engine, ChannelHandle h, std::uint64_t maxFrames, const FrameSink& sink);

}  // namespace larkspin::engine
