// An AudioEngine for the core's tests: nothing decodes or plays, every call
// is recorded, and tests script what the engine answers.
//
// Loads: a path answers as the `files` map says (a stream, a module, or
// nothing); paths not in the map fail both loads. Every successful load
// gets a new handle (1, 2, 3, ...; never reused). Positions start at 0 and
// move only by setPosition, which accepts positions below the channel's
// length unless `refuseSeeks` says otherwise; play(restart) rewinds to 0.
// Single-threaded, except that fireEnd may be called from any thread.
#pragma once

#include "audio/AudioEngine.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace larkspin::testing {

class FakeAudioEngine final : public AudioEngine {
 public:
  enum class Kind { Stream, Module };
  struct File {
    Kind kind = Kind::Stream;
    uint64_t length = 0;  // bytes of a stream, orders of a module
  };
  struct Slide {
    ChannelHandle channel = 0;
    int32_t rate = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t ms = 0;
    friend bool operator==(const Slide&, const Slide&) = default;
  };
  struct Seek {
    ChannelHandle channel = 0;
    uint64_t position = 0;
    friend bool operator==(const Seek&, const Seek&) = default;
  };

  // --- What tests set ---------------------------------------------------------
  std::map<std::string, File> files;
  bool initSucceeds = true;
  uint32_t masterVolume = 100;  // kVolumeUnavailable to script the error value
  // Return true to refuse a seek (the position stays).
  std::function<bool(ChannelHandle, uint64_t)> refuseSeek;
  // Returned by fftData for a live channel; nullopt answers kFftFailed.
  std::optional<std::array<float, kFftBins>> spectrum = std::array<float, kFftBins>{};
  // Files that load but never sound (producedSound stays false); every
  // other channel counts as having sounded once it was played.
  std::set<std::string> silentFiles;
  // playTime's seconds per unit of length and position (bytes or orders).
  double secondsPerUnit = 0.001;
  // outputAvailable()'s answer once initialised: false as while the system
  // has no sound device.
  bool outputPresent = true;
  // Runs inside init (to look at the world at that moment).
  std::function<void()> onInit;

  // --- What tests read ----------------------------------------------------------
  std::vector<std::string> log;  // every call, e.g. "play 1 restart", "stop 0"
  std::vector<Slide> slides;
  std::vector<Seek> seeks;       // every setPosition, accepted or not
  std::vector<uint32_t> volumeSets;
  int initDevice = 0;
  uint32_t initFrequency = 0;
  bool initialised = false;

  // --- Driving --------------------------------------------------------------------
  // Calls the end listener as the mixer thread would.
  void fireEnd(ChannelHandle channel) const;
  // Script a channel's state and position.
  void setActive(ChannelHandle channel, uint32_t state);
  void setPositionOf(ChannelHandle channel, uint64_t position);
  [[nodiscard]] bool live(ChannelHandle channel) const { return channels_.contains(channel); }
  [[nodiscard]] bool armed(ChannelHandle channel) const;
  [[nodiscard]] uint64_t positionOf(ChannelHandle channel) const;
  [[nodiscard]] ChannelHandle lastHandle() const { return nextHandle_ - 1; }
  // The log lines that start with `prefix`.
  [[nodiscard]] std::vector<std::string> calls(const std::string& prefix) const;

  // --- AudioEngine ------------------------------------------------------------------
  bool init(int32_t device, uint32_t frequency) override;
  bool setEndListener(EndListener listener) override;
  [[nodiscard]] ChannelHandle createStream(const std::string& path) override;
  [[nodiscard]] uint64_t streamLength(ChannelHandle h) override;
  [[nodiscard]] ChannelHandle loadModule(const std::string& path) override;
  [[nodiscard]] uint64_t moduleLength(ChannelHandle h) override;
  [[nodiscard]] bool producedSound(ChannelHandle h) override;
  bool notifyAtEnd(ChannelHandle h) override;
  bool play(ChannelHandle h, bool restart) override;
  bool stop(ChannelHandle h) override;
  bool pause(ChannelHandle h) override;
  [[nodiscard]] uint32_t isActive(ChannelHandle h) override;
  bool freeStream(ChannelHandle h) override;
  bool freeModule(ChannelHandle h) override;
  bool setAttributes(ChannelHandle h, int32_t rate, int32_t volume, int32_t pan) override;
  bool slideAttributes(ChannelHandle h, int32_t rate, int32_t volume, int32_t pan, uint32_t ms) override;
  // Logged as "trackGain H DB" with DB to two decimals.
  bool setTrackGain(ChannelHandle h, float decibels) override;
  [[nodiscard]] uint64_t position(ChannelHandle h) override;
  bool setPosition(ChannelHandle h, uint64_t pos) override;
  [[nodiscard]] PlayTime playTime(ChannelHandle h) override;
  [[nodiscard]] int32_t fftData(ChannelHandle h, std::span<float, kFftBins> out) override;
  [[nodiscard]] bool outputAvailable() override { return initialised && outputPresent; }
  [[nodiscard]] uint32_t volume() override { return masterVolume; }
  bool setVolume(uint32_t volume) override;

 private:
  struct Channel {
    Kind kind = Kind::Stream;
    uint64_t length = 0;
    uint64_t position = 0;
    uint32_t state = kChannelStopped;
    bool armed = false;
    bool silent = false;
    bool played = false;
  };
  [[nodiscard]] ChannelHandle load(const std::string& path, Kind kind);
  [[nodiscard]] Channel* find(ChannelHandle h);
  bool release(ChannelHandle h, Kind kind, const char* name);

  EndListener listener_;
  std::map<ChannelHandle, Channel> channels_;
  ChannelHandle nextHandle_ = 1;
};

}  // namespace larkspin::testing
