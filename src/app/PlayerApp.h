// PlayerApp: the player's application object. Its public fields are the
// plain application state that the window procedure, the commands, the key
// handling and the frame update share (and that tests read and set); its
// operations are spread over one file per idea in this folder:
//
//   PlayerApp.cpp        construction, run, the event loop, canvas teardown
//   SkinLoading.cpp      the skin table: images, buttons, glyph table
//   WindowProcedure.cpp  createWindow and the window procedure
//   Presentation.cpp     present
//   PlayerCommands.cpp   runCommand, loading a track, onTrackEnd
//   KeyHandling.cpp      handleKeyDown, the seek-key release, dismissScene
//   DesktopInput.cpp     the multimedia keys, the wheel, the player's menu,
//                        play / pause as one control, raise, quit
//   FrameUpdate.cpp      updateFrame and the scene sequence
//   Sliders.cpp          the position and volume knobs
//   Credits.cpp          the scrolling credits and their area
//   Cursor.cpp           updateCursor
//
// Services. The platform, the audio engine and the file layer are passed in
// at construction and must outlive the PlayerApp; there are no global
// pointers. The PlayerApp registers its window procedure and tick callback
// with the platform while it runs and withdraws them when it is destroyed.
//
// Threads. Everything here runs on the GUI thread. The engine's end-of-track
// notice arrives on its mixer thread and must be handed over (TrackEndRelay)
// before it reaches onTrackEnd.
#pragma once

#include "app/PlayerCommand.h"
#include "app/PlatformKeyboardLights.h"
#include "app/Scene.h"
#include "app/WebAddress.h"
#include "audio/AudioEngine.h"
#include "gfx/BitmapFont.h"
#include "gfx/SkinCanvas.h"
#include "gfx/Surface.h"
#include "platform/Platform.h"
#include "playlist/M3uEntry.h"
#include "playlist/Track.h"
#include "visuals/CoverComposer.h"
#include "visuals/FrameDamage.h"
#include "visuals/GlowChannels.h"
#include "visuals/KeyboardLeds.h"
#include "visuals/OverlayPainter.h"
#include "visuals/SpectrumBands.h"
#include "visuals/TitleTicker.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace larkspin {

class VirtualFileSystem;

// A point in window client pixels.
struct ClientPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// How a run ended, and the one place that turns it into words.
enum class RunOutcome {
  Finished,     // the window was created, the player ran until it was gone
  SkinMissing,   // a skin file (named in RunResult::detail) could not be loaded
  NoBackBuffer,  // the back buffer (its size in RunResult::detail) could not be made
  NoWindow,      // the window could not be created (no display)
};

struct [[nodiscard]] RunResult {
  RunOutcome outcome = RunOutcome::Finished;
  std::string detail;  // the skin file that failed, or the back buffer's size
};

[[nodiscard]] std::string describe(const RunResult& result);

// What the ticker shows while there is no sound output.
inline constexpr std::string_view kNoSoundTitle = "Sound Device Not Found";

// The logo holds this many frames at full opacity before it fades out.
inline constexpr int32_t kLogoHoldFrames = 200;

class PlayerApp {
 public:
  // `musicFolder` is the folder the playlist is built from: the working
  // folder (".") in the player.
  PlayerApp(Platform& platform, AudioEngine& audio, VirtualFileSystem& files, std::string musicFolder = ".");
  ~PlayerApp();
  PlayerApp(const PlayerApp&) = delete;
  PlayerApp& operator=(const PlayerApp&) = delete;

  // Start-up, the event loop until the window is gone, canvas teardown.
  RunResult run();

  // The steps of run before the event loop: skin, back buffer, window, audio
  // init, playlist, play. Tests drive the app after it without the loop.
  RunResult start();
  // Loads the glyph table and the 22 skin images into a new canvas in table
  // order, registering each button right after its image, and the disk's
  // title and web address. Fails (naming the file) at the first file that
  // does not load.
  RunResult loadSkin();
  // Releases the canvas and every image and button with it.
  void tearDownCanvas();

  // Window (WindowProcedure.cpp, Presentation.cpp).
  void createWindow();
  intptr_t windowProc(Message message, uintptr_t wParam, intptr_t lParam);
  // Shows `picture` (the cover's size) with fadeLevel as the opacity on the
  // layered path, opaque otherwise; then moves the window if asked.
  void present(const Surface& picture, std::optional<ScreenPoint> position);
  // The frame update's presentation: only the changed rectangles are handed
  // on, and a frame in which nothing changed (picture and opacity) presents
  // nothing at all.
  void presentChanged(const Surface& picture, std::span<const PixelRect> changed);

  // Playback (PlayerCommands.cpp). `point` is read by the position slider
  // only. Ids outside 1..11 do nothing.
  void runCommand(int32_t id, std::optional<ClientPoint> point = std::nullopt);
  void runCommand(PlayerCommand command, std::optional<ClientPoint> point = std::nullopt) {
    runCommand(static_cast<int32_t>(command), point);
  }
  // The end of `ended`: the next track that plays, but only if `ended` is
  // still the current channel. GUI thread only.
  void onTrackEnd(ChannelHandle ended);
  // The start-up's play: the current track, or else the next one that
  // loads.
  void startPlayback();
  // Whether the ticker says that there is nothing to play: the list is
  // empty, or a whole round of it failed to load or sound.
  [[nodiscard]] bool nothingToPlay() const { return playlist.empty() || roundFailed_; }
  // Whether the sound output could not be opened at start-up.
  [[nodiscard]] bool soundUnavailable() const { return soundUnavailable_; }
  // Once a frame: while the sound reaches no device (none plugged in), the
  // ticker says so; when one comes, it shows the track's title again.
  void followSoundOutput();
  void setTitle(std::string_view title) { ticker.setTitle(title); }
  void buildPlaylist();
  // Makes chosenStartFile the current track: the track that is that file,
  // or else the file put first in the list.
  void startAtChosenFile();
  // Play / pause as one control: a playing track pauses, a paused one
  // resumes, a stopped one plays from its start (commands 3 and 1).
  void playPause();
  // Seeks the current track to a fraction 0..1 of its length, as the
  // position slider does: a refused seek tries one hundredth earlier.
  void seekToFraction(float fraction);
  // Brings the window back from the notification area or the taskbar.
  void raise();
  // Ends the player now, without the closing scene (as SC_CLOSE chosen
  // with the pointer does).
  void quit();
  // Ends the player with sound and picture fading out together from the
  // scene it shows (another disk started); at once where no fade shows.
  void fadeOutAndQuit();
  // The folder the tracks' paths are relative to (see the constructor).
  [[nodiscard]] const std::string& musicFolder() const { return musicFolder_; }

  // Keys and scene fades (KeyHandling.cpp).
  void handleKeyDown(uint32_t key);
  void handleSeekKeyUp(uint32_t key);
  void dismissScene();

  // The desktop's inputs (DesktopInput.cpp): the wheel's rotation in
  // kWheelDelta units per notch, the player's pop-up menu and its choices.
  void handleWheel(int32_t rotation);
  void showPlayerMenu(ScreenPoint at);
  void runMenuChoice(uint32_t id);

  // Frame (FrameUpdate.cpp, Sliders.cpp, Credits.cpp, Cursor.cpp).
  void updateFrame();
  void updateCursor();
  // Whether a client point lies in the credits area (all bounds included).
  [[nodiscard]] bool inCreditsArea(ClientPoint point) const;
  // The pointer's position in client pixels.
  [[nodiscard]] ClientPoint pointerClientPosition() const;

  // --- Application state --------------------------------------------------------
  bool running = false;
  ChannelHandle channel = kNoChannel;
  uint32_t currentTrack = 0;
  Playlist playlist;
  int32_t cursorButton = 0;
  bool tickerVisible = true;
  Scene scene = Scene::Prelogo;
  bool closing = false;
  BitmapFont font;
  int32_t fadeLevel = 0;
  int32_t fadeStep = 1;
  bool m3uFound = false;
  std::vector<M3uEntry> m3uEntries;
  // The skin's pictures; they point into `canvas`, which owns them.
  const Surface* coverImage = nullptr;
  const Surface* coverOverImage = nullptr;
  const Surface* coverDataImage = nullptr;
  const Surface* postcoverImage = nullptr;
  const Surface* postcoverOverImage = nullptr;
  const Surface* postcoverDataImage = nullptr;
  const Surface* prelogoImage = nullptr;
  const Surface* sliderImage = nullptr;
  const Surface* volumeImage = nullptr;
  const Surface* creditsImage = nullptr;
  // The disk's title and web page: the skin archive's, else the player's own.
  DiskIdentity identity = builtInIdentity();
  // What a listener chose beyond the folder (a file dropped on the player,
  // "Open with"), set before run: a playlist file of the music folder to
  // play instead of the folder's own list, and a file of the folder to start
  // at. Names relative to the music folder.
  std::optional<std::string> chosenPlaylist;
  std::optional<std::string> chosenStartFile;
  int32_t creditsScroll = 0;
  int32_t creditsScrollAtGrab = 0;
  int32_t creditsGrabY = 0;
  bool creditsDragging = false;

  // --- Window drag and the visuals' own state --------------------------------
  ScreenPoint dragCursorStart;
  ScreenPoint dragWindowStart;
  int32_t logoHoldFrames = kLogoHoldFrames;

  // Lives from loadSkin until tearDownCanvas (the end of run).
  std::unique_ptr<SkinCanvas> canvas;
  // Every frame composed and drawn whole, as the reference the damage
  // tracking must equal (tests and measurements set it).
  bool fullRecomposition = false;
  TitleTicker ticker;
  SpectrumBands spectrum;
  GlowChannels glow;
  KeyboardLeds leds;

 private:
  // PlayerCommands.cpp
  void play();
  void pauseOrResume();
  void changeTrack(int32_t direction);
  void moveToPlayableTrack(int32_t direction);
  void releaseChannel();
  void loadCurrentTrack();
  void close();
  void seekToSlider(ClientPoint point);
  // KeyHandling.cpp
  void keyboardSeek(uint32_t key);
  void changeMasterVolume(int32_t change);
  // DesktopInput.cpp
  bool handleDesktopKey(uint32_t key);
  [[nodiscard]] uint64_t trackPosition(const Track& track);
  void closingSoundFade();
  // WindowProcedure.cpp
  void onCreate();
  intptr_t onClose();
  intptr_t onSysCommand(uintptr_t command, intptr_t lParam);
  void onMouseMove();
  void onPress();
  void onRelease(intptr_t lParam);
  void onTrayNotify(intptr_t mouseMessage);
  // FrameUpdate.cpp
  struct SceneImages {
    const Surface* base = nullptr;
    const Surface* over = nullptr;
    const Surface* dataMap = nullptr;
  };
  SceneImages switchScene();
  // Whether this frame ends the program (the closing scene has faded out,
  // or another disk took over), and whether the fade has nowhere to go.
  [[nodiscard]] bool programEnds() const;
  [[nodiscard]] bool fadeSettled() const;
  // Sliders.cpp, Credits.cpp
  void drawPositionKnob(ClientPoint pointer);
  void drawVolumeKnob(ClientPoint pointer);
  void drawCredits();
  void blendImage(const Surface& image, int32_t x, int32_t y, int32_t sourceY, int32_t rows, int32_t alpha);

  // Tracks tried in a row, in this round, that did not load or ended
  // without a sound: when it reaches the list's size, every track has had
  // its chance and the player stops rather than spin.
  uint32_t fruitlessTries_ = 0;
  // The frame pipeline's memory of the last frame (FrameUpdate.cpp).
  CoverComposer composer_;
  OverlayPainter overlayPainter_;
  BlitList overlays_;
  FrameDamage damage_;
  std::vector<PixelRect> changedRects_;
  int32_t presentedOpacity_ = -1;  // of the last present; -1 before the first
  // Wheel rotation short of a whole notch, kept for the next turn.
  int32_t wheelRemainder_ = 0;
  bool roundFailed_ = false;
  bool soundUnavailable_ = false;
  bool outputLost_ = false;  // the ticker says that no device plays the sound
  bool leaving_ = false;     // fadeOutAndQuit: the end of the fade ends the program

  Platform& platform_;
  AudioEngine& audio_;
  VirtualFileSystem& files_;
  std::string musicFolder_;
  PlatformKeyboardLights lights_{platform_};
};

}  // namespace larkspin
