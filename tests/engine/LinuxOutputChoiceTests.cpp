// Which output the engine opens on Linux: LARKSPIN_AUDIO first, then
// whether a sound server answered.
#include <gtest/gtest.h>

#include "engine/LinuxOutputChoice.h"

namespace larkspin::engine {
namespace {

// Each row pairs a value of the variable with whether a server opened. triesPulse() judges by the
// value alone, and chooseLinuxOutput() then takes the result of the opening as well: "oss" with an
// opened server gives Pulse and a notice, without one ALSA and the same notice.
TEST(LinuxOutputChoice, TheVariableForcesAnOutputElseAServerThatAnswersWins) {
  const struct {
    const char* requested;
    bool pulseOpened;
    // What triesPulse() must answer; false only for "alsa", whose row therefore has nothing
    // opened.
    bool tried;
    LinuxOutput output;
    const char* noticeSays;  // null: no notice
  } cases[] = {
      {nullptr, true, true, LinuxOutput::Pulse, nullptr},
      {nullptr, false, true, LinuxOutput::Alsa, nullptr},  // no server: ALSA, quietly
      {"", true, true, LinuxOutput::Pulse, nullptr},
      {"alsa", false, false, LinuxOutput::Alsa, nullptr},
      {"pulse", true, true, LinuxOutput::Pulse, nullptr},
      {"pulse", false, true, LinuxOutput::Alsa, "LARKSPIN_AUDIO=pulse, but no sound server answers"},
      {"oss", true, true, LinuxOutput::Pulse, "LARKSPIN_AUDIO=oss is neither alsa nor pulse"},
      {"oss", false, true, LinuxOutput::Alsa, "LARKSPIN_AUDIO=oss is neither alsa nor pulse"},
      {"ALSA", true, true, LinuxOutput::Pulse, "LARKSPIN_AUDIO=ALSA is neither"},  // the names are lower case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.requested != nullptr ? c.requested : "(unset)") + (c.pulseOpened ? ", opened" : ""));
    EXPECT_EQ(triesPulse(c.requested), c.tried);
    const LinuxOutputChoice choice = chooseLinuxOutput(c.requested, c.pulseOpened);
    EXPECT_EQ(choice.output, c.output);
    // Silence is checked exactly, but a notice only for a fragment, so the rest of its wording may
    // change.
    if (c.noticeSays == nullptr) {
      EXPECT_EQ(choice.notice, "");
    } else {
      EXPECT_NE(choice.notice.find(c.noticeSays), std::string::npos) << choice.notice;
    }
  }
}

}  // namespace
}  // namespace larkspin::engine
