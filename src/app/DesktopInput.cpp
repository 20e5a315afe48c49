// What a listener reaches for on a desktop, beyond the skin: the multimedia
// keys, Space and Escape, the mouse wheel, and the player's pop-up menu
// (a right click on the window, a middle click on the notification icon).
// Each goes through the player's own commands.
#include "app/PlayerApp.h"
#include "app/SoundFades.h"

#include <array>

namespace larkspin {

namespace {

// The ids of the pop-up menu's items (Message::Command's wParam).
enum class MenuChoice : uint32_t { PlayPause = 1, Next, ShowHide, Quit };

[[nodiscard]] MenuItem menuItem(MenuChoice choice, std::string label) {
  return {static_cast<uint32_t>(choice), std::move(label)};
}

}  // namespace

// The keys the skin has no button for. False when the key means nothing.
bool PlayerApp::handleDesktopKey(uint32_t key) {
  switch (key) {
    case VirtualKey::MediaPlayPause:
    case VirtualKey::Space: playPause(); return true;
    case VirtualKey::MediaStop: runCommand(PlayerCommand::Stop); return true;
    case VirtualKey::MediaNextTrack: runCommand(PlayerCommand::Next); return true;
    case VirtualKey::MediaPrevTrack: runCommand(PlayerCommand::Previous); return true;
    case VirtualKey::VolumeUp: changeMasterVolume(kVolumeStep); return true;
    case VirtualKey::VolumeDown: changeMasterVolume(-kVolumeStep); return true;
    case VirtualKey::Escape:
      // As a click beside the credits does: the logo or the credits give
      // way to the cover.
      if (scene == Scene::Cover) return false;
      dismissScene();
      return true;
    default: return false;
  }
}

void PlayerApp::handleWheel(int32_t rotation) {
  // The volume keys' rule: nothing while the player is closing.
  if (closing) return;
  // Fine-grained wheels turn in parts of a notch; whole notches count.
  wheelRemainder_ += rotation;
  const int32_t notches = wheelRemainder_ / kWheelDelta;
  wheelRemainder_ -= notches * kWheelDelta;
  if (notches != 0) changeMasterVolume(notches * kVolumeStep);
}

void PlayerApp::playPause() {
  if (playlist.empty()) return;
  switch (audio_.isActive(channel)) {
    case kChannelPlaying:
    case kChannelPaused: runCommand(PlayerCommand::Pause); break;
    default: runCommand(PlayerCommand::Play); break;
  }
}

void PlayerApp::raise() { platform_.sendMessage(Message::SysCommand, SysCommand::Restore, 0); }

void PlayerApp::quit() {
  // The sound fades out after the loop (kQuickFadeOutMs).
  platform_.destroyWindow();
}

void PlayerApp::fadeOutAndQuit() {
  if (leaving_) return;
  if (!platform_.layered() || !platform_.windowVisible() || platform_.windowMinimised()) {
    quit();
    return;
  }
  leaving_ = true;
  closing = true;  // no key acts any more
  fadeStep = -1;
  closingSoundFade();
}

void PlayerApp::showPlayerMenu(ScreenPoint at) {
  const bool playing = audio_.isActive(channel) == kChannelPlaying;
  const bool shown = platform_.windowVisible() && !platform_.windowMinimised();
  const std::array<MenuItem, 4> items{
      menuItem(MenuChoice::PlayPause, playing ? "Pause" : "Play"), menuItem(MenuChoice::Next, "Next track"),
      menuItem(MenuChoice::ShowHide, shown ? "Hide" : "Show"), menuItem(MenuChoice::Quit, "Quit")};
  platform_.showMenu(items, at);
}

void PlayerApp::runMenuChoice(uint32_t id) {
  switch (static_cast<MenuChoice>(id)) {
    case MenuChoice::PlayPause: playPause(); break;
    case MenuChoice::Next: runCommand(PlayerCommand::Next); break;
    case MenuChoice::ShowHide:
      if (platform_.windowVisible() && !platform_.windowMinimised()) {
        runCommand(PlayerCommand::Minimise);
      } else {
        raise();
      }
      break;
    case MenuChoice::Quit: quit(); break;
  }
}

}  // namespace larkspin
