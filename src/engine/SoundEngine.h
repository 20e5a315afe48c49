// SoundEngine: our audio engine behind the AudioEngine seam.
//
// Live: init() opens the output (the platform's default device, see
// DefaultSink.h, unless a sink factory is given) and starts the mixer
// thread. Offline: no device and no thread; the caller renders with
// renderFrames(), through the same Mixer, as fast as it likes and
// deterministically — for tests and larkspin-kit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "audio/AudioEngine.h"
#include "engine/ChannelTable.h"
#include "engine/Mixer.h"
#include "engine/MixerThread.h"
#include "engine/OutputSink.h"
#include "engine/SpectrumAnalyser.h"

namespace larkspin::engine {

class SoundEngine final : public AudioEngine {
 public:
  // Opens the output for a rate at init(); null means no device.
  using SinkFactory = std::function<std::unique_ptr<OutputSink>(std::uint32_t rate)>;

  // A live engine on the platform's default device.
  SoundEngine();
  // A live engine on the sink the factory opens.
  explicit SoundEngine(SinkFactory openSink);
  // An offline engine: init() needs no device, renderFrames() drives it.
  [[nodiscard]] static std::unique_ptr<SoundEngine> offline();
  // Stops the mixer thread before anything else goes.
  ~SoundEngine() override;

  // Offline only: renders out.size() / 2 stereo frames and then calls the
  // end listener, on this thread, for each notice that fell due. Returns
  // the frames up to the end of the last sound (see Mixer::render); 0 in a
  // live or uninitialised engine, which leaves out untouched.
  std::size_t renderFrames(std::span<float> out);

  // The output rate; 0 before init.
  [[nodiscard]] std::uint32_t outputRate() const noexcept { return rate_.load(std::memory_order_acquire); }

  bool init(std::int32_t device, std::uint32_t frequency) override;
  bool setEndListener(EndListener listener) override;
  [[nodiscard]] ChannelHandle createStream(const std::string& path) override;
  [[nodiscard]] std::uint64_t streamLength(ChannelHandle h) override;
  [[nodiscard]] ChannelHandle loadModule(const std::string& path) override;
  [[nodiscard]] std::uint64_t moduleLength(ChannelHandle h) override;
  [[nodiscard]] bool producedSound(ChannelHandle h) override;
  bool notifyAtEnd(ChannelHandle h) override;
  bool play(ChannelHandle h, bool restart) override;
  bool stop(ChannelHandle h) override;
  bool pause(ChannelHandle h) override;
  [[nodiscard]] std::uint32_t isActive(ChannelHandle h) override;
  bool freeStream(ChannelHandle h) override;
  bool freeModule(ChannelHandle h) override;
  bool setAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan) override;
  bool slideAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan,
                       std::uint32_t ms) override;
  bool setTrackGain(ChannelHandle h, float decibels) override;
  [[nodiscard]] std::uint64_t position(ChannelHandle h) override;
  bool setPosition(ChannelHandle h, std::uint64_t pos) override;
  [[nodiscard]] PlayTime playTime(ChannelHandle h) override;
  [[nodiscard]] std::int32_t fftData(ChannelHandle h, std::span<float, kFftBins> out) override;
  [[nodiscard]] bool outputAvailable() override;
  [[nodiscard]] std::uint32_t volume() override;
  bool setVolume(std::uint32_t volume) override;

 private:
  struct OfflineTag {};
  explicit SoundEngine(OfflineTag);

  [[nodiscard]] ChannelHandle adopt(std::unique_ptr<Source> source, ChannelKind kind);
  [[nodiscard]] std::uint64_t lengthOf(ChannelHandle h, ChannelKind kind);
  void deliverEnds(std::span<const ChannelHandle> handles) const;
  [[nodiscard]] bool ready() const noexcept { return outputRate() != 0; }

  const bool offline_ = false;
  SinkFactory openSink_;
  EndListener listener_;  // set before init, read-only afterwards
  std::mutex controlMutex_;  // init and setEndListener; never taken by the mixer
  std::atomic<std::uint32_t> rate_ = 0;  // nonzero once initialised
  ChannelTable table_;
  Mixer mixer_{table_};
  std::mutex spectrumMutex_;  // the analyser and its window; control side only
  SpectrumAnalyser analyser_;
  std::array<float, kSpectrumWindow> heard_{};
  std::unique_ptr<MixerThread> thread_;  // last: stopped first
};

}  // namespace larkspin::engine
