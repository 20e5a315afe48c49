// The gain line of a disk's playlist: the loudness gain larkspin-kit disk
// measured for the entry that follows, so that every track of the disk
// plays at the same loudness.
//
//   #LARKSPIN-GAIN:-3.20 dB
//   #EXTINF:-1,Stars
//   music/stars.s3m
//
// To every other player the line is a comment (a line that starts with '#'
// and is no tag it knows); the disk writes it above the entry's #EXTINF
// line, which so stays right above its path for readers that expect it
// there. The name is our own rather than ReplayGain's: another player must
// not apply our gain against a reference loudness of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkspin {

inline constexpr std::string_view kGainTag = "#LARKSPIN-GAIN:";

// True when the line is a gain line, readable or not.
[[nodiscard]] bool isGainLine(std::string_view line);

// The gain of a gain line in decibels: a decimal number (an optional sign,
// digits, an optional fraction) with blanks around it and an optional "dB"
// after it, within the engine's range (kMinTrackGainDb..kMaxTrackGainDb).
// Nothing when the line is no gain line or is broken in any way; a broken
// line counts as no gain (the track plays at unity) and is not reported.
[[nodiscard]] std::optional<float> readGainLine(std::string_view line);

// The gain line for `decibels`, to hundredths of a decibel, without a line
// end; `decibels` is brought into the engine's range first.
[[nodiscard]] std::string gainLine(float decibels);

}  // namespace larkspin
