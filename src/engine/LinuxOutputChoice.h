// Which output the engine plays through on Linux. LARKSPIN_AUDIO=alsa or
// =pulse forces one; otherwise the sound server's own output (PulseSink)
// where a server answers, else ALSA's "default" PCM. A forced output that
// cannot open falls back to ALSA, and says so in one line.
#pragma once

#include <string>

namespace larkspin::engine {

inline constexpr const char* kAudioVariable = "LARKSPIN_AUDIO";

enum class LinuxOutput { Alsa, Pulse };

struct LinuxOutputChoice {
  LinuxOutput output = LinuxOutput::Alsa;
  std::string notice;  // a line for standard error, or empty
};

// Whether the sound server's output is to be tried at all, by LARKSPIN_AUDIO's
// value (`requested`, null when it is not set).
[[nodiscard]] bool triesPulse(const char* requested);

// The output to play through, by LARKSPIN_AUDIO's value and whether the
// sound server's output opened (false when it was not tried).
[[nodiscard]] LinuxOutputChoice chooseLinuxOutput(const char* requested, bool pulseOpened);

}  // namespace larkspin::engine
