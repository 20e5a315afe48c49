/*
 * Opens a file by trying one decoder kind after the other, and pulls a channel's sound through the
 * engine in blocks to a callback. The channel openTrack hands back can go straight to
 * renderChannel.
 */
#include "engine/TrackRender.h"

#include <algorithm>
#include <vector>

namespace larkspin::engine {

std::optional<OpenedTrack> openTrack(AudioEngine& engine, const std::string& path) {
  if (const ChannelHandle stream = engine.createStream(path); stream != kNoChannel)
    return OpenedTrack{stream, ChannelKind::Stream, engine.streamLength(stream)};
  if (const ChannelHandle module = engine.loadModule(path); module != kNoChannel)
    return OpenedTrack{module, ChannelKind::Module, engine.moduleLength(module)};
  return std::nullopt;
}

std::uint64_t renderChannel(SoundEngine& engine, ChannelHandle h, std::uint64_t maxFrames, const FrameSink& sink) {
  constexpr std::size_t kChunkFrames = 4096;
  if (!engine.play(h, true)) return 0;
  std::vector<float> chunk(kChunkFrames * 2);
  std::uint64_t done = 0;
  while (done < maxFrames) {
    // The last block is cut to what remains: 10000 frames come as 4096, 4096 and 1808.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkFrames, maxFrames - done));
    const std::size_t got = engine.renderFrames(std::span(chunk).first(want * 2));
    done += got;
    if (got > 0 && !sink(std::span<const float>(chunk).first(got * 2))) break;
    // A short block ends the loop, and so does a channel that stopped exactly on a block's edge.
    if (got < want || engine.isActive(h) != kChannelPlaying) break;
  }
  return done;
}

}  // namespace larkspin::engine
