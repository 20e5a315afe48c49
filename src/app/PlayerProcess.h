// The player's life as a process, shared by every platform's entry point:
// the services set up in a fixed order, the one PlayerApp run until its
// window is gone, the services taken down again, and the exit status.
//
// Order of life: the hand-off to a player that already runs (which ends this
// one at once), the keyboard lights (opened through the platform), the PAK
// format and the file layer with the skin archive mounted as data.pak, the
// end-of-track relay into the engine, the PlayerApp, then the desktop's
// media controls over it. Each goes in the reverse order. The platform and the engine are the caller's and must
// outlive the call; the engine's end listener must still be unset.
#pragma once

#include "app/MediaControls.h"
#include "audio/AudioEngine.h"
#include "platform/Platform.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace larkspin {

// Exit statuses of the player.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitCannotStart = 1;

struct PlayerProcessSetup {
  Platform& platform;
  AudioEngine& audio;
  std::span<const std::byte> skinArchive;  // the embedded data.pak; empty when the build has none
  std::string musicFolder = ".";
  // The disk's identity for the one player per disk: the music folder's
  // absolute path (Platform::handOffToRunningPlayer).
  std::string disk{};
  // A playlist file of the music folder to play instead of its own list,
  // and a file of it to start at (PlayerApp::chosenPlaylist, chosenStartFile).
  std::optional<std::string> playlistFile{};
  std::optional<std::string> startFile{};
  // False: another player of this user on this display is left alone, and
  // this one runs beside it (--new-instance).
  bool singleInstance = true;
  // False: the keyboard lights are never opened, so they keep showing the
  // lock keys (--no-lights).
  bool keyboardLights = true;
  // The desktop's media controls over the running player; null for none.
  MediaRemoteFactory mediaRemote{};
};

// Runs the player. kExitNormal after a normal run, and at once when another
// player took over (see Platform::handOffToRunningPlayer); kExitCannotStart, with
// one line on standard error, when the archive is missing (also shown in a
// message box), the skin is damaged (likewise) or the window cannot be
// created. The keyboard lights are given back to the lock keys either way.
[[nodiscard]] int runPlayerProcess(const PlayerProcessSetup& setup);

}  // namespace larkspin
