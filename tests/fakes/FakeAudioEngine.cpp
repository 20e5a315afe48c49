/*
 * Answers engine calls from a map of channels keyed by handle and from the public fields that
 * tests fill in. Loads give handles only after a successful init, and the end listener has to be
 * set before it. Calls that act on a channel are logged before the handle is looked up, so refused
 * calls show in the log too, while plain queries leave no trace. No time passes here: a channel
 * moves, ends or changes state only through a call or through the driving methods.
 */
#include "fakes/FakeAudioEngine.h"

#include <algorithm>
#include <cstdio>

namespace larkspin::testing {

namespace {
// Gives "play 1" and the like; tests match log lines by this text, so its form matters.
std::string handleText(const char* name, ChannelHandle h) { return std::string(name) + " " + std::to_string(h); }
}  // namespace

// Calls the listener whether or not the channel is armed, playing or even live, and leaves its
// state alone; a test that wants it stopped calls setActive first. Without a listener nothing
// happens.
void FakeAudioEngine::fireEnd(ChannelHandle channel) const {
  if (listener_) listener_(channel);
}

void FakeAudioEngine::setActive(ChannelHandle channel, uint32_t state) {
  if (Channel* c = find(channel)) c->state = state;
}

// Bypasses the length check and refuseSeek, and is recorded neither in the log nor in seeks.
void FakeAudioEngine::setPositionOf(ChannelHandle channel, uint64_t position) {
  if (Channel* c = find(channel)) c->position = position;
}

bool FakeAudioEngine::armed(ChannelHandle channel) const {
  const auto it = channels_.find(channel);
  return it != channels_.end() && it->second.armed;
}

uint64_t FakeAudioEngine::positionOf(ChannelHandle channel) const {
  const auto it = channels_.find(channel);
  return it == channels_.end() ? kPositionError : it->second.position;
}

// Plain text matching: "play 1" also finds "play 10 restart", and an empty prefix returns the
// whole log.
std::vector<std::string> FakeAudioEngine::calls(const std::string& prefix) const {
  std::vector<std::string> matching;
  std::copy_if(log.begin(), log.end(), std::back_inserter(matching),
               [&prefix](const std::string& line) { return line.starts_with(prefix); });
  return matching;
}

bool FakeAudioEngine::init(int32_t device, uint32_t frequency) {
  log.push_back("init " + std::to_string(device) + " " + std::to_string(frequency));
  initDevice = device;
  initFrequency = frequency;
  initialised = initSucceeds;
  // Runs last, so the callback already sees the device, the frequency and the outcome.
  if (onInit) onInit();
  return initSucceeds;
}

// After a successful init the listener is refused and the earlier one stays; a failed init leaves
// this open.
bool FakeAudioEngine::setEndListener(EndListener listener) {
  if (initialised) return false;
  listener_ = std::move(listener);
  return true;
}

// A path of the other kind fails like an unknown one, and a failed load uses up no handle.
ChannelHandle FakeAudioEngine::load(const std::string& path, Kind kind) {
  const auto it = files.find(path);
  if (!initialised || it == files.end() || it->second.kind != kind) return kNoChannel;
  const ChannelHandle h = nextHandle_++;
  // Values go by position in Channel's field order. Silence is fixed here, so later changes to
  // silentFiles do not reach this channel.
  channels_[h] = Channel{kind, it->second.length, 0, kChannelStopped, false, silentFiles.contains(path), false};
  return h;
}

ChannelHandle FakeAudioEngine::createStream(const std::string& path) {
  // Loads first, as the log line includes the resulting handle; a failure is logged with
  // kNoChannel's number.
  const ChannelHandle h = load(path, Kind::Stream);
  log.push_back("createStream " + path + " -> " + std::to_string(h));
  return h;
}

uint64_t FakeAudioEngine::streamLength(ChannelHandle h) {
  const Channel* c = find(h);
  return c != nullptr && c->kind == Kind::Stream ? c->length : kLengthError;
}

ChannelHandle FakeAudioEngine::loadModule(const std::string& path) {
  const ChannelHandle h = load(path, Kind::Module);
  log.push_back("loadModule " + path + " -> " + std::to_string(h));
  return h;
}

uint64_t FakeAudioEngine::moduleLength(ChannelHandle h) {
  const Channel* c = find(h);
  return c != nullptr && c->kind == Kind::Module ? c->length : kLengthError;
}

// True as soon as play was called, and it stays so: a restart does not clear it, nor does
// setActive set it.
bool FakeAudioEngine::producedSound(ChannelHandle h) {
  const Channel* c = find(h);
  return c != nullptr && c->played && !c->silent;
}

bool FakeAudioEngine::notifyAtEnd(ChannelHandle h) {
  log.push_back(handleText("notifyAtEnd", h));
  Channel* c = find(h);
  if (c == nullptr) return false;
  c->armed = true;
  return true;
}

bool FakeAudioEngine::play(ChannelHandle h, bool restart) {
  log.push_back(handleText("play", h) + (restart ? " restart" : " resume"));
  Channel* c = find(h);
  if (c == nullptr) return false;
  if (restart) c->position = 0;
  c->state = kChannelPlaying;
  c->played = true;
  return true;
}

bool FakeAudioEngine::stop(ChannelHandle h) {
  log.push_back(handleText("stop", h));
  Channel* c = find(h);
  if (c == nullptr) return false;
  c->state = kChannelStopped;
  return true;
}

// Only a playing channel can be paused, so a second pause fails, as does one on a stopped channel.
bool FakeAudioEngine::pause(ChannelHandle h) {
  log.push_back(handleText("pause", h));
  Channel* c = find(h);
  if (c == nullptr || c->state != kChannelPlaying) return false;
  c->state = kChannelPaused;
  return true;
}

uint32_t FakeAudioEngine::isActive(ChannelHandle h) {
  const Channel* c = find(h);
  return c == nullptr ? kChannelStopped : c->state;
}

// A handle of the wrong kind is refused and its channel kept. Erasing ends the life of what find
// pointed to, so c must not be used after it.
bool FakeAudioEngine::release(ChannelHandle h, Kind kind, const char* name) {
  log.push_back(handleText(name, h));
  const Channel* c = find(h);
  if (c == nullptr || c->kind != kind) return false;
  channels_.erase(h);
  return true;
}

bool FakeAudioEngine::freeStream(ChannelHandle h) { return release(h, Kind::Stream, "freeStream"); }
bool FakeAudioEngine::freeModule(ChannelHandle h) { return release(h, Kind::Module, "freeModule"); }

// The values are only logged, not kept; the result just tells whether the channel is live.
bool FakeAudioEngine::setAttributes(ChannelHandle h, int32_t rate, int32_t volume, int32_t pan) {
  log.push_back(handleText("setAttributes", h) + " " + std::to_string(rate) + " " + std::to_string(volume) + " " +
                std::to_string(pan));
  return find(h) != nullptr;
}

bool FakeAudioEngine::slideAttributes(ChannelHandle h, int32_t rate, int32_t volume, int32_t pan, uint32_t ms) {
  // The line leaves out rate and pan; slides holds the full set.
  log.push_back(handleText("slide", h) + " " + std::to_string(volume) + " " + std::to_string(ms));
  slides.push_back({h, rate, volume, pan, ms});
  return find(h) != nullptr;
}

bool FakeAudioEngine::setTrackGain(ChannelHandle h, float decibels) {
  char text[32];
  // snprintf cuts off at the buffer's size, so an extreme value cannot overrun it. A gain of
  // -6.0206 on channel 1 logs as "trackGain 1 -6.02".
  std::snprintf(text, sizeof text, " %.2f", static_cast<double>(decibels));
  log.push_back(handleText("trackGain", h) + text);
  // NaN fails both comparisons and so is refused with the values out of range.
  return find(h) != nullptr && decibels >= kMinTrackGainDb && decibels <= kMaxTrackGainDb;
}

uint64_t FakeAudioEngine::position(ChannelHandle h) {
  const Channel* c = find(h);
  return c == nullptr ? kPositionError : c->position;
}

bool FakeAudioEngine::setPosition(ChannelHandle h, uint64_t pos) {
  log.push_back(handleText("setPosition", h) + " " + std::to_string(pos));
  // Recorded before the checks, so refused seeks count. refuseSeek is asked only about positions
  // below the length of a live channel.
  seeks.push_back({h, pos});
  Channel* c = find(h);
  if (c == nullptr || pos >= c->length || (refuseSeek && refuseSeek(h, pos))) return false;
  c->position = pos;
  return true;
}

PlayTime FakeAudioEngine::playTime(ChannelHandle h) {
  const Channel* c = find(h);
  if (c == nullptr) return {};
  // With the default 0.001, a length of 3000 units gives 3.0 seconds.
  return {static_cast<double>(c->length) * secondsPerUnit, static_cast<double>(c->position) * secondsPerUnit};
}

// Gives the scripted spectrum whatever the channel's state, even stopped; on failure the buffer is
// not written.
int32_t FakeAudioEngine::fftData(ChannelHandle h, std::span<float, kFftBins> out) {
  if (find(h) == nullptr || !spectrum) return kFftFailed;
  std::copy(spectrum->begin(), spectrum->end(), out.begin());
  return static_cast<int32_t>(kFftBins);
}

bool FakeAudioEngine::setVolume(uint32_t volume) {
  log.push_back("setVolume " + std::to_string(volume));
  // Refused values are kept here too, while masterVolume changes only after init and for 0 to 100.
  volumeSets.push_back(volume);
  if (!initialised || volume > 100) return false;
  masterVolume = volume;
  return true;
}

// The pointer stays valid while other channels are added, since std::map does not move its
// elements, but not once this channel is released.
FakeAudioEngine::Channel* FakeAudioEngine::find(ChannelHandle h) {
  const auto it = channels_.find(h);
  return it == channels_.end() ? nullptr : &it->second;
}

}  // namespace larkspin::testing
