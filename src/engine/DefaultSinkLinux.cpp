/*
 * Picks and opens the Linux output from the LARKSPIN_AUDIO variable. openDefaultSink reads the
 * variable, tries the sound server unless ALSA is forced, and tells chooseLinuxOutput whether that
 * worked. The choice itself opens nothing and prints nothing: it returns the output together with
 * a notice, which openDefaultSink prints before it opens ALSA.
 */
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/AlsaSink.h"
#include "engine/DefaultSink.h"
#include "engine/LinuxOutputChoice.h"
#include "engine/PulseSink.h"

namespace larkspin::engine {
namespace {

constexpr std::string_view kAlsa = "alsa";
constexpr std::string_view kPulse = "pulse";

[[nodiscard]] std::string_view valueOf(const char* requested) {
  return requested != nullptr ? std::string_view(requested) : std::string_view();
}

}  // namespace

bool triesPulse(const char* requested) { return valueOf(requested) != kAlsa; }

LinuxOutputChoice chooseLinuxOutput(const char* requested, bool pulseOpened) {
  const std::string_view value = valueOf(requested);
  if (value == kAlsa) return {LinuxOutput::Alsa, {}};
  if (value == kPulse && !pulseOpened) {
    return {LinuxOutput::Alsa, std::string(kAudioVariable) + "=pulse, but no sound server answers "
                                                             "(or libpulse is missing): playing through ALSA"};
  }
  std::string notice;
  // An unknown value such as "oss" earns a notice and then counts as unset; an empty value counts
  // as unset without one.
  if (!value.empty() && value != kPulse) {
    notice = std::string(kAudioVariable) + "=" + std::string(value) + " is neither alsa nor pulse: ignored";
  }
  return {pulseOpened ? LinuxOutput::Pulse : LinuxOutput::Alsa, std::move(notice)};
}

std::unique_ptr<OutputSink> openDefaultSink(std::uint32_t rate) {
  const char* requested = std::getenv(kAudioVariable);
  std::unique_ptr<OutputSink> pulse = triesPulse(requested) ? openPulseSink(rate) : nullptr;
  const LinuxOutputChoice choice = chooseLinuxOutput(requested, pulse != nullptr);
  if (!choice.notice.empty()) std::fprintf(stderr, "larkspin: %s\n", choice.notice.c_str());
  // Pulse is chosen only when pulseOpened was true, so this pointer is never null.
  if (choice.output == LinuxOutput::Pulse) return pulse;
  return openAlsaSink(rate);
}

}  // namespace larkspin::engine
