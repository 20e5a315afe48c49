// The names and values MPRIS 2 gives the player on the bus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace larkspin::mpris {

inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// The well-known name; a second player takes kBusName.instance<pid>.
inline constexpr const char* kBusName = "org.mpris.MediaPlayer2.larkspin";
// The track id MPRIS reserves for "no track".
inline constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The bus name of a player that found the well-known name taken.
[[nodiscard]] std::string instanceBusName(int64_t processId);

// The object path that names the track at this place in the player's list.
[[nodiscard]] std::string trackObjectPath(uint32_t trackIndex);

// Text fit for the bus, which carries UTF-8 only: valid UTF-8 stays as it
// is; anything else (a title in an 8-bit code page) is read as Latin-1.
[[nodiscard]] std::string busText(std::string_view text);

// Seconds as the bus's microseconds (0 for a negative or unknown time).
[[nodiscard]] int64_t microseconds(double seconds);

}  // namespace larkspin::mpris
