// Shared helpers of the engine tests: fixture paths and an offline engine.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/SoundEngine.h"

namespace larkspin::engine::testing {

inline constexpr std::uint32_t kRate = 44100;

// The sox / lame fixtures synthesised at build time.
inline std::string fixture(const std::string& name) { return std::string(LARKSPIN_ENGINE_FIXTURES) + "/" + name; }

// Modules shipped by Debian packages (gl-117-data, fb-music-high).
inline const std::string kS3m = "/usr/share/games/gl-117/music/dark.s3m";
inline const std::string kXm = "/usr/share/games/frozen-bubble/snd/frozen-mainzik-2p.xm";

inline std::unique_ptr<SoundEngine> offlineEngine() {
  auto engine = SoundEngine::offline();
  EXPECT_TRUE(engine->init(1, kRate));
  return engine;
}

inline std::uint64_t msToFrames(double ms) { return static_cast<std::uint64_t>(std::llround(ms * kRate / 1000.0)); }

// Renders frames offline and returns them, interleaved stereo.
inline std::vector<float> render(SoundEngine& engine, std::uint64_t frames) {
  std::vector<float> out(frames * 2);
  engine.renderFrames(out);
  return out;
}

}  // namespace larkspin::engine::testing
