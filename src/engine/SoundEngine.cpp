/*
 * Carries out the AudioEngine calls on channels looked up by handle: arguments are checked first,
 * then a small lambda runs on the channel through table_.with, whose result tells whether the
 * handle was found. init() opens the output, gives it to the mixer thread and publishes the rate
 * last; a nonzero rate is what the other calls take as initialised. Offline there is no thread,
 * and renderFrames() drives the same mixer on the caller's thread. In both modes end notices go
 * out through deliverEnds().
 */
#include "engine/SoundEngine.h"

#include "engine/DefaultSink.h"
#include "engine/ModuleSource.h"
#include "engine/StreamSource.h"

namespace larkspin::engine {
namespace {

constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 192000;

// The only rates a channel plays at: its own (0), or unchanged.
[[nodiscard]] bool rateAccepted(std::int32_t rate) { return rate == 0 || rate == kKeepRate; }
[[nodiscard]] bool volumeInRange(std::int32_t volume) { return volume >= 0 && volume <= 100; }
[[nodiscard]] bool panInRange(std::int32_t pan) { return pan >= -100 && pan <= 100; }

}  // namespace

SoundEngine::SoundEngine() : SoundEngine(SinkFactory{openDefaultSink}) {}

SoundEngine::SoundEngine(SinkFactory openSink) : openSink_(std::move(openSink)) {}

// openSink_ stays empty here; init() asks for neither a sink nor a thread when offline_ is set.
SoundEngine::SoundEngine(OfflineTag) : offline_(true) {}

std::unique_ptr<SoundEngine> SoundEngine::offline() {
  // A plain new, because std::make_unique cannot reach the private constructor.
  return std::unique_ptr<SoundEngine>(new SoundEngine(OfflineTag{}));
}

// The thread mixes from mixer_ and table_ and its callback holds this, so it has to be gone while
// those members still exist.
SoundEngine::~SoundEngine() { thread_.reset(); }

bool SoundEngine::init(std::int32_t device, std::uint32_t frequency) {
  const std::lock_guard lock(controlMutex_);
  // A second init is refused once a rate is published. The range includes both ends: 8000 passes,
  // 7999 does not.
  if (ready() || (device != 1 && device != -1) || frequency < kMinRate || frequency > kMaxRate) return false;
  if (!offline_) {
    std::unique_ptr<OutputSink> sink = openSink_ ? openSink_(frequency) : nullptr;
    // rate_ is still 0 at this point, so a failed init leaves the engine uninitialised and may be
    // tried again.
    if (!sink) return false;
    thread_ = std::make_unique<MixerThread>(mixer_, std::move(sink), frequency,
                                            [this](std::span<const ChannelHandle> ends) { deliverEnds(ends); });
  }
  rate_.store(frequency, std::memory_order_release);
  return true;
}

// Takes the same mutex as init(), so the listener cannot change while the engine is starting.
// After that it is frozen, which lets deliverEnds() read it without a lock.
bool SoundEngine::setEndListener(EndListener listener) {
  const std::lock_guard lock(controlMutex_);
  if (ready()) return false;
  listener_ = std::move(listener);
  return true;
}

void SoundEngine::deliverEnds(std::span<const ChannelHandle> handles) const {
  if (!listener_) return;
  for (const ChannelHandle h : handles) listener_(h);
}

// The ends are collected during the render and delivered only after it returns, so the listener
// never runs in the middle of mixing.
std::size_t SoundEngine::renderFrames(std::span<float> out) {
  if (!offline_ || !ready()) return 0;
  EndNotices ends;
  const std::size_t frames = mixer_.render(out, ends);
  deliverEnds(ends.handles());
  return frames;
}

// Takes ownership of the source and moves it into the table inside a new channel. A null source,
// meaning the file could not be opened, becomes kNoChannel.
ChannelHandle SoundEngine::adopt(std::unique_ptr<Source> source, ChannelKind kind) {
  if (!source) return kNoChannel;
  return table_.insert(std::make_unique<Channel>(std::move(source), kind, outputRate()));
}

ChannelHandle SoundEngine::createStream(const std::string& path) {
  // The decoder is built for the output rate, which is 0 until init() has succeeded.
  if (!ready()) return kNoChannel;
  return adopt(openStream(path, outputRate()), ChannelKind::Stream);
}

ChannelHandle SoundEngine::loadModule(const std::string& path) {
  if (!ready()) return kNoChannel;
  return adopt(openModule(path, outputRate()), ChannelKind::Module);
}

// An unknown handle and a channel of the other kind give the same kLengthError, since the lambda
// leaves the initial value alone in both cases.
std::uint64_t SoundEngine::lengthOf(ChannelHandle h, ChannelKind kind) {
  std::uint64_t length = kLengthError;
  table_.with(h, [&](Channel& c) {
    if (c.kind() == kind) length = c.length();
  });
  return length;
}

std::uint64_t SoundEngine::streamLength(ChannelHandle h) { return lengthOf(h, ChannelKind::Stream); }
std::uint64_t SoundEngine::moduleLength(ChannelHandle h) { return lengthOf(h, ChannelKind::Module); }

bool SoundEngine::producedSound(ChannelHandle h) {
  bool sounded = false;
  table_.with(h, [&](Channel& c) { sounded = c.producedSound(); });
  return sounded;
}

bool SoundEngine::notifyAtEnd(ChannelHandle h) {
  return table_.with(h, [](Channel& c) { c.armEndNotice(); });
}

// False has two causes: the handle is unknown and the lambda never ran, or the channel itself
// refused. stop() reports only the first.
bool SoundEngine::play(ChannelHandle h, bool restart) {
  bool played = false;
  table_.with(h, [&](Channel& c) { played = c.play(restart); });
  return played;
}

bool SoundEngine::stop(ChannelHandle h) {
  return table_.with(h, [](Channel& c) { c.stop(); });
}

bool SoundEngine::pause(ChannelHandle h) {
  bool paused = false;
  table_.with(h, [&](Channel& c) { paused = c.pause(); });
  return paused;
}

// An unknown handle reads as stopped, and so does a channel that is neither playing nor paused.
std::uint32_t SoundEngine::isActive(ChannelHandle h) {
  std::uint32_t activity = kChannelStopped;
  table_.with(h, [&](Channel& c) {
    if (c.state() == PlayState::Playing) activity = kChannelPlaying;
    if (c.state() == PlayState::Paused) activity = kChannelPaused;
  });
  return activity;
}

// The channel is destroyed here, on the caller's thread, after its slot lock
// is released: the mixer never frees a decoder.
bool SoundEngine::freeStream(ChannelHandle h) { return table_.remove(h, ChannelKind::Stream) != nullptr; }
bool SoundEngine::freeModule(ChannelHandle h) { return table_.remove(h, ChannelKind::Module) != nullptr; }

bool SoundEngine::setAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan) {
  // All values are checked before one is applied, so volume 50 with pan 101 fails and leaves the
  // volume as it was.
  if (!rateAccepted(rate) || (volume != kKeepVolume && !volumeInRange(volume)) || (pan != kKeepPan && !panInRange(pan)))
    return false;
  return table_.with(h, [&](Channel& c) {
    if (volume != kKeepVolume) c.setVolume(volume);
    if (pan != kKeepPan) c.setPan(pan);
  });
}

bool SoundEngine::slideAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan,
                                  std::uint32_t ms) {
  // Unlike setAttributes(), a slide also takes kFadeOutAndStop, which goes to the channel as it
  // is.
  const bool volumeOk = volume == kKeepVolume || volume == kFadeOutAndStop || volumeInRange(volume);
  if (!rateAccepted(rate) || !volumeOk || (pan != kKeepPan && !panInRange(pan))) return false;
  return table_.with(h, [&](Channel& c) {
    if (volume != kKeepVolume) c.slideVolume(volume, ms);
    if (pan != kKeepPan) c.slidePan(pan, ms);
  });
}

bool SoundEngine::setTrackGain(ChannelHandle h, float decibels) {
  // Written so that a NaN fails the test too.
  if (!(decibels >= kMinTrackGainDb && decibels <= kMaxTrackGainDb)) return false;
  return table_.with(h, [&](Channel& c) { c.setTrackGain(decibels); });
}

std::uint64_t SoundEngine::position(ChannelHandle h) {
  std::uint64_t pos = kPositionError;
  table_.with(h, [&](Channel& c) { pos = c.position(); });
  return pos;
}

PlayTime SoundEngine::playTime(ChannelHandle h) {
  PlayTime time;
  table_.with(h, [&](Channel& c) { time = c.playTime(); });
  return time;
}

bool SoundEngine::setPosition(ChannelHandle h, std::uint64_t pos) {
  bool moved = false;
  table_.with(h, [&](Channel& c) { moved = c.seek(pos); });
  return moved;
}

// The lock covers heard_ as well as the analyser, because the window is filled in one step and
// read in a later one. An unknown handle returns kFftFailed and leaves out untouched; a channel
// that is not playing gives zeros and the full count.
std::int32_t SoundEngine::fftData(ChannelHandle h, std::span<float, kFftBins> out) {
  const std::lock_guard lock(spectrumMutex_);
  // Frames mixed but still queued in the output are not audible yet, so the window is taken that
  // far back. Without a thread there is no queue and the delay is 0.
  const std::uint64_t latency = thread_ ? thread_->delayFrames() : 0;
  bool playing = false;
  const bool found = table_.with(h, [&](Channel& c) {
    playing = c.state() == PlayState::Playing;
    // Only the copy happens inside the table's access; the FFT runs afterwards, so it does not
    // hold up the mixer's use of the channel.
    if (playing) c.copyHeard(heard_, latency);
  });
  if (!found) return kFftFailed;
  if (playing)
    analyser_.analyse(heard_, out);
  else
    std::fill(out.begin(), out.end(), 0.0f);
  return static_cast<std::int32_t>(kFftBins);
}

bool SoundEngine::outputAvailable() {
  // thread_ is set before rate_ is published (init), so ready() makes it safe to read.
  if (!ready()) return false;
  // offline_ has to be tested first: an offline engine has a null thread_.
  return offline_ || thread_->deviceAvailable();
}

std::uint32_t SoundEngine::volume() { return ready() ? mixer_.masterVolume() : kVolumeUnavailable; }

bool SoundEngine::setVolume(std::uint32_t volume) {
  if (!ready() || volume > 100) return false;
  mixer_.setMasterVolume(volume);
  return true;
}

}  // namespace larkspin::engine
