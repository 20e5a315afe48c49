// A private PulseAudio for the sound output tests, as the end-to-end
// scripts start it: a null sink "cap" (the default sink) whose monitor is
// recorded, in a runtime folder and home of its own, so that nothing of the
// machine's own sound setup is touched or used. Linux only.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace larkspin::engine::testing {

using Clock = std::chrono::steady_clock;

class SoundServer {
 public:
  // Makes the folder and points this process's environment at it (every
  // client, ALSA's plug-in included, then finds this server and no other).
  SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  ~SoundServer();

  // Starts the server; true once its socket takes connections (20 s at
  // most).
  [[nodiscard]] bool start();
  // Kills the server at once (SIGKILL), as a crash would end it.
  void kill();
  // What the server logged, for a failure's message.
  [[nodiscard]] std::string log() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

// parec on cap.monitor: 16-bit stereo at 44100 Hz, read as it comes, each
// piece with the time it arrived.
class Recorder {
 public:
  Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Whether the recording has begun: the server sends parec samples (10 s
  // at most).
  [[nodiscard]] bool awaitSamples();
  // Ends parec and returns the recording.
  struct Recording {
    std::vector<float> left, right;
    // After each piece: the time it arrived and the frames recorded by then.
    std::vector<std::pair<Clock::time_point, std::size_t>> arrivals;
  };
  [[nodiscard]] Recording stop();

 private:
  void read();

  pid_t pid_ = -1;
  int pipe_ = -1;
  std::vector<std::int16_t> samples_;
  std::vector<std::pair<Clock::time_point, std::size_t>> arrivals_;
  std::atomic<std::size_t> framesSoFar_{0};
  std::thread reader_;
};

// The output of `pactl ARGUMENTS...` (standard output only).
[[nodiscard]] std::string pactl(const std::string& arguments);

}  // namespace larkspin::engine::testing
