// MediaControls: what a desktop's media controls may ask of the player and
// read from it. The core offers it; a platform's service drives it (on Linux
// the MPRIS 2 service on the session bus, src/mpris/). Every request goes
// through the player's own commands, as a key or a button would.
//
// Threads: the GUI thread only. A service runs inside the player's event
// loop and calls in from there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace larkspin {

enum class PlaybackStatus { Playing, Paused, Stopped };

// The player as a desktop sees it.
struct MediaState {
  PlaybackStatus status = PlaybackStatus::Stopped;
  bool hasTracks = false;         // play, pause, next and previous can act
  bool canSeek = false;           // a track is loaded and its length is known
  uint32_t trackIndex = 0;        // the current track's place in the list
  std::string title;              // the current track's title, as the ticker shows it (UTF-8 where the name was)
  std::string album;              // the disk's title
  std::string artUrl;             // a file:// address of the disk's cover as a picture; empty for none
  std::string url;                // a file:// address of the current track's file; empty for none
  double lengthSeconds = -1.0;    // negative when unknown
  double positionSeconds = -1.0;  // negative when unknown
  uint32_t volume = 0;            // the master volume 0..100
};

class MediaControls {
 public:
  MediaControls() = default;
  MediaControls(const MediaControls&) = delete;
  MediaControls& operator=(const MediaControls&) = delete;
  virtual ~MediaControls() = default;

  [[nodiscard]] virtual MediaState state() = 0;

  // Starts or resumes; nothing while playing.
  virtual void play() = 0;
  // Pauses a playing track; nothing otherwise.
  virtual void pause() = 0;
  // Pause, resume or play, whichever fits (the media keys' play / pause).
  virtual void playPause() = 0;
  virtual void stop() = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  // Moves the current track to a time in seconds, 0 up to its length;
  // nothing outside that or when it cannot seek.
  virtual void seekTo(double seconds) = 0;
  // Sets the master volume, 0..100 (more counts as 100).
  virtual void setVolume(uint32_t volume) = 0;
  // Brings the window to the front, back from the notification area.
  virtual void raise() = 0;
  // Ends the player now.
  virtual void quit() = 0;
};

// A platform's service that drives MediaControls while the player runs; it
// goes when the player has finished.
class MediaRemote {
 public:
  MediaRemote() = default;
  MediaRemote(const MediaRemote&) = delete;
  MediaRemote& operator=(const MediaRemote&) = delete;
  virtual ~MediaRemote() = default;
};

// Opens a platform's service over the player's controls, which outlive it;
// null when the desktop has none to offer (no session bus, say).
using MediaRemoteFactory = std::function<std::unique_ptr<MediaRemote>(MediaControls& controls)>;

}  // namespace larkspin
