// AudioEngine: everything the player asks of its sound library, as one seam.
//
// The player core and the visuals use only this header. The real engine
// (engine/SoundEngine.h) decodes and plays; tests use a fake.
//
// Policies
// - Failures are values: a load that fails returns kNoChannel, an operation on
//   a handle that is not live returns false (or the error value its comment
//   names). Nothing throws.
// - Channels. A handle is a 32-bit value, never kNoChannel for a live channel,
//   and not handed out again soon after its channel is freed, so a late
//   notice for a freed channel never matches a newer one. The engine owns the
//   channels; a channel lives from its load until freeStream / freeModule.
// - Units. A stream's length and position are bytes of its decoded 16-bit
//   stereo PCM counted at the file's own sample rate (4 bytes per frame).
//   A module's length is its count of orders; its position carries the order
//   in the low 16 bits and the row in bits 16..31. Times are milliseconds;
//   volumes 0..100 (linear gain, 100 = unity); pan -100 (left) .. 100 (right).
// - Threads. The control calls are meant for one thread (the GUI thread) but
//   are safe from any thread. They never wait on the engine's mixer thread
//   for longer than it takes to render one block (512 frames) of one channel,
//   and they never cost the sound a block: the mixer waits for a call that
//   holds a channel (microseconds; a seek as long as the decoder takes to
//   seek) rather than leaving the channel out.
//   The mixer thread renders and nothing else: the only code it runs of
//   the caller's is the end listener (see setEndListener).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace larkspin {

using ChannelHandle = std::uint32_t;

// No channel: the failure value of the loads, and "nothing loaded".
inline constexpr ChannelHandle kNoChannel = 0;

// isActive() results.
inline constexpr std::uint32_t kChannelStopped = 0;  // stopped, ended, or no such channel
inline constexpr std::uint32_t kChannelPlaying = 1;
inline constexpr std::uint32_t kChannelPaused = 3;

// Attribute arguments that leave an attribute as it is, and the slide target
// that fades a channel to silence and then stops it.
inline constexpr std::int32_t kKeepRate = -1;
inline constexpr std::int32_t kKeepVolume = -1;
inline constexpr std::int32_t kKeepPan = -101;
inline constexpr std::int32_t kFadeOutAndStop = -2;

// Error values.
inline constexpr std::uint64_t kLengthError = ~std::uint64_t{0};
inline constexpr std::uint64_t kPositionError = ~std::uint64_t{0};
inline constexpr std::int32_t kFftFailed = -1;
inline constexpr std::uint32_t kVolumeUnavailable = 0xFFFFFFFFu;

// The range of setTrackGain(), in decibels.
inline constexpr float kMinTrackGainDb = -60.0f;
inline constexpr float kMaxTrackGainDb = 24.0f;

// fftData() fills this many magnitudes.
inline constexpr std::size_t kFftBins = 1024;

// A channel's length and position as playing time in seconds, for showing
// a listener where a track stands; negative when unknown.
struct PlayTime {
  double length = -1.0;
  double position = -1.0;
};

// Called once per channel that plays out to its end, with that channel.
using EndListener = std::function<void(ChannelHandle)>;

class AudioEngine {
 public:
  AudioEngine() = default;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  virtual ~AudioEngine() = default;

  // Opens the output. device: 1 (or -1) is the system's default output, any
  // other number is refused; frequency: the output rate in Hz, 8000..192000.
  // False when the output cannot be opened, the arguments are refused or the
  // engine is already initialised. Until an init succeeds every load fails.
  virtual bool init(std::int32_t device, std::uint32_t frequency) = 0;

  // Sets the end listener. Call it before init(); later calls are refused
  // (false). The listener runs on the mixer thread (in offline rendering, on
  // the thread that renders), outside every engine lock, once for each
  // channel armed with notifyAtEnd() that plays out to its end; never for a
  // stop, a fade-out stop or a free. It must return at once: hand the handle
  // over to the GUI thread and do the work there. It must not call the engine.
  virtual bool setEndListener(EndListener listener) = 0;

  // Loads a file as a stream (WAV, Ogg, MP3, FLAC, ...), resampled to the
  // output rate, mono played on both sides. kNoChannel when the engine is
  // not initialised or the file is no stream the engine decodes or is empty.
  [[nodiscard]] virtual ChannelHandle createStream(const std::string& path) = 0;
  // The stream's length in bytes; kLengthError when h is no live stream.
  [[nodiscard]] virtual std::uint64_t streamLength(ChannelHandle h) = 0;

  // Loads a tracker module. It plays with volume ramping, stops at the
  // song's end (a backward jump that would loop it counts as the end) and
  // resets its notes whenever the position is moved. kNoChannel when the
  // engine is not initialised or the file is no module with at least one
  // order to play.
  [[nodiscard]] virtual ChannelHandle loadModule(const std::string& path) = 0;
  // The module's count of orders; kLengthError when h is no live module.
  [[nodiscard]] virtual std::uint64_t moduleLength(ChannelHandle h) = 0;

  // Whether h has produced any sound (a sample that is not zero, before its
  // volume is applied) since it was last played from the start. A channel
  // that plays out to its end without having sounded is a file that opens
  // but holds nothing to hear. False for a bad handle.
  [[nodiscard]] virtual bool producedSound(ChannelHandle h) = 0;

  // Arms the end notice of h: the listener is called once when h next plays
  // out to its end, then the notice is disarmed. False for a bad handle.
  virtual bool notifyAtEnd(ChannelHandle h) = 0;

  // Plays h: restart true plays from the very beginning, false resumes from
  // the current position (after a pause or a stop). False for a bad handle.
  virtual bool play(ChannelHandle h, bool restart) = 0;
  // Halts h; the position is kept. False for a bad handle (kNoChannel too).
  virtual bool stop(ChannelHandle h) = 0;
  // Halts a playing h, keeping its position; false when h is not playing.
  virtual bool pause(ChannelHandle h) = 0;
  // kChannelPlaying, kChannelPaused or kChannelStopped (also for a bad handle).
  [[nodiscard]] virtual std::uint32_t isActive(ChannelHandle h) = 0;

  // Release a channel of their own kind; the call of the other kind does
  // nothing and returns false, as it does for a bad handle. The handle is
  // dead afterwards and no notice comes for it.
  virtual bool freeStream(ChannelHandle h) = 0;
  virtual bool freeModule(ChannelHandle h) = 0;

  // Sets attributes at once, ending a slide of the attribute it sets.
  // rate: 0 (the channel's own rate) or kKeepRate; volume: 0..100 or
  // kKeepVolume; pan: -100..100 or kKeepPan. False, changing nothing, for a
  // bad handle or a value out of range.
  virtual bool setAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan) = 0;
  // Slides volume and pan linearly to their targets over ms milliseconds of
  // playing (a slide waits while the channel is paused or stopped). Same
  // values as setAttributes, and volume kFadeOutAndStop slides to 0 and then
  // stops the channel (with no end notice). ms 0 sets at once.
  virtual bool slideAttributes(ChannelHandle h, std::int32_t rate, std::int32_t volume, std::int32_t pan,
                               std::uint32_t ms) = 0;

  // The loudness gain of h in decibels (0 is unity, the gain of every new
  // channel): what evens the disk's tracks out, measured offline. It acts on
  // the channel's sound before its volume, the master volume and the
  // spectrum, so the visuals follow what is heard. Set before h plays it
  // holds from the first frame; set while h plays it slides over 50 ms.
  // A boost never takes a sample past full scale: peaks it would clip are
  // held down at full scale and the hold is let go over a fraction of a
  // second. False, changing nothing, for a bad handle or a gain that is not
  // a number within kMinTrackGainDb..kMaxTrackGainDb.
  virtual bool setTrackGain(ChannelHandle h, float decibels) = 0;

  // The position in the units above (bytes, or order | row << 16);
  // kPositionError for a bad handle.
  [[nodiscard]] virtual std::uint64_t position(ChannelHandle h) = 0;
  // Moves h: a byte offset for a stream (rounded down to a whole frame), an
  // order number for a module (a row may ride in bits 16..31); a module's
  // notes are reset. False, not moving, when the position lies at or past
  // the end or h is bad. The play state is kept.
  virtual bool setPosition(ChannelHandle h, std::uint64_t pos) = 0;
  // The length and position of h in seconds: a stream's frames counted at
  // the file's own rate; a module's song duration and play time as its
  // player estimates them. Both negative for a bad handle.
  [[nodiscard]] virtual PlayTime playTime(ChannelHandle h) = 0;

  // The spectrum of the last 2048 samples of h being heard (output latency
  // taken into account; left and right averaged, Hann window): magnitudes
  // of bins 0..1023, lowest first, a full-scale sine on a bin reading close
  // to 1. All zero while h is not playing. Returns kFftBins, or kFftFailed
  // for a bad handle (kNoChannel included), leaving out untouched.
  [[nodiscard]] virtual std::int32_t fftData(ChannelHandle h, std::span<float, kFftBins> out) = 0;

  // Whether the sound reaches a device now: false while the system has no
  // output device (the sound waits meanwhile, and goes on where it was when
  // one comes), and before a successful init. Any thread; cheap enough for
  // every frame.
  [[nodiscard]] virtual bool outputAvailable() { return true; }

  // The master output volume 0..100 of this program (never the system
  // mixer), heard along a loudness curve (the gain is the cube of the
  // fraction); kVolumeUnavailable before a successful init. setVolume refuses values
  // above 100 and calls before init (false).
  [[nodiscard]] virtual std::uint32_t volume() = 0;
  virtual bool setVolume(std::uint32_t volume) = 0;
};

}  // namespace larkspin
