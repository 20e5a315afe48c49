/*
 * Stands in for a window system by keeping a handful of flags and a rectangle, and by appending
 * the core's requests to public records. Messages reach the core through send, directly or from
 * the queue that runPosted drains, while tick calls the registered callback. Both depend on
 * exists_, which createWindow sets and destroyWindow clears, possibly from inside a handler, so
 * loops and follow-up steps check it again. The resting_ flag holds ticks back until a message or
 * posted work clears it.
 */
#include "fakes/FakePlatform.h"

#include "platform/SystemDefaults.h"

namespace larkspin::testing {

intptr_t FakePlatform::send(Message message, uintptr_t wParam, intptr_t lParam) {
  resting_ = false;
  if (!exists_ || !proc_) return 0;
  // The handler runs from a copy, so a call to setWindowProc inside it cannot replace the callable
  // while it is executing.
  const WindowProc proc = proc_;
  return proc(message, wParam, lParam);
}

intptr_t FakePlatform::mouse(Message message, int32_t x, int32_t y, uintptr_t keys) {
  return send(message, keys, packPointParam(x, y));
}

void FakePlatform::tick(int count) {
  // The callback may destroy the window, so exists_ is tested before each round. Resting rounds
  // use up the count without firing: if the second callback of tick(5) starts a rest, ticksFired
  // rises by 2.
  for (int i = 0; i < count && exists_; ++i) {
    if (resting_) continue;
    ++ticksFired;
    if (tick_) tick_();
  }
}

size_t FakePlatform::runPosted() {
  const size_t ran = posted_.runAll();
  // This comes after the run, so a rest requested by one of the posted functions is cancelled too.
  // An empty queue leaves the rest in place.
  if (ran > 0) resting_ = false;
  return ran;
}

bool FakePlatform::createWindow(const WindowSpec& spec) {
  if (!createSucceeds || exists_ || spec.width <= 0 || spec.height <= 0) return false;
  createdWith = spec;
  // The flag must be set before Create is sent, because send returns 0 without calling the handler
  // when no window exists.
  exists_ = true;
  visible_ = false;
  minimised_ = false;
  rect_ = {0, 0, spec.width, spec.height};
  send(Message::Create);
  // The window stays hidden during Create, and a handler that destroyed it there must not have it
  // made visible again.
  if (exists_ && spec.visibleAtCreation) visible_ = true;
  return true;
}

void FakePlatform::destroyWindow() {
  if (!exists_) return;
  // Destroy is sent while exists_ is still true, so the handler can still query the window, and
  // calls it makes are logged before Call::Destroy. trayShown_ is not reset, so an icon the core
  // left behind still reads as shown.
  send(Message::Destroy);
  calls.push_back(Call::Destroy);
  exists_ = false;
  visible_ = false;
  captured_ = false;
}

void FakePlatform::moveWindow(ScreenPoint topLeft) {
  if (!exists_) return;
  moves.push_back(topLeft);
  calls.push_back(Call::Move);
  const int32_t width = rect_.right - rect_.left;
  const int32_t height = rect_.bottom - rect_.top;
  rect_ = {topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
}

void FakePlatform::showWindow(ShowCommand command) {
  if (!exists_) return;
  showCommands.push_back(command);
  calls.push_back(Call::ShowWindow);
  switch (command) {
    case ShowCommand::Show: visible_ = true; break;
    // Hiding drops the capture without counting in releases, which counts only explicit
    // releaseCapture calls.
    case ShowCommand::Hide: visible_ = false; captured_ = false; break;
    case ShowCommand::Minimize: minimised_ = true; break;
    case ShowCommand::Restore: minimised_ = false; visible_ = true; break;
  }
}

void FakePlatform::present(PixelView picture, uint8_t opacity) {
  if (!exists_ || !picture.valid()) return;
  const auto count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (!keepPresentHistory) presents.clear();
  presents.push_back({picture.width, picture.height, opacity, false,
                      std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(count)),
                      false, {}});
}

void FakePlatform::presentOpaque(PixelView picture) {
  if (!exists_ || !picture.valid()) return;
  const auto count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (!keepPresentHistory) presents.clear();
  presents.push_back({picture.width, picture.height, 255, true,
                      std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.begin() + static_cast<std::ptrdiff_t>(count)),
                      false, {}});
}

void FakePlatform::presentChanged(PixelView picture, uint8_t opacity, std::span<const PixelRect> changed) {
  presentPart(picture, opacity, false, changed);
}

void FakePlatform::presentOpaqueChanged(PixelView picture, std::span<const PixelRect> changed) {
  presentPart(picture, 255, true, changed);
}

// The screen keeps what the last present left outside the changed parts,
// so a rectangle the core forgot shows as stale pixels.
void FakePlatform::presentPart(PixelView picture, uint8_t opacity, bool opaque, std::span<const PixelRect> changed) {
  if (!exists_ || !picture.valid()) return;
  const bool sameSize = !presents.empty() && presents.back().width == picture.width &&
                        presents.back().height == picture.height;
  if (!sameSize) {
    if (opaque) presentOpaque(picture);
    else present(picture, opacity);
    // The checks at the top already passed, so the full present has added an entry and back() is
    // valid.
    presents.back().partial = true;
    presents.back().changed.assign(changed.begin(), changed.end());
    return;
  }
  if (!keepPresentHistory) presents.erase(presents.begin(), presents.end() - 1);
  // With history on, the last entry is copied and stays as it was; otherwise its pixel buffer is
  // moved out and reused.
  Presented shown = keepPresentHistory ? presents.back() : std::move(presents.back());
  if (!keepPresentHistory) presents.pop_back();
  shown.opacity = opacity;
  shown.opaque = opaque;
  shown.partial = true;
  shown.changed.assign(changed.begin(), changed.end());
  const auto width = static_cast<size_t>(picture.width);
  for (const PixelRect& rect : changed) {
    const PixelRect r = intersection(rect, {0, 0, picture.width, picture.height});
    for (int32_t y = r.top; y < r.bottom; ++y) {
      // Equal sizes make one offset valid in both buffers: at width 10, a rectangle with left 2
      // and top 3 starts at 3 * 10 + 2 = 32.
      const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(r.left);
      std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(at), r.width(),
                  shown.pixels.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  presents.push_back(std::move(shown));
}

void FakePlatform::setCapture() {
  if (!exists_) return;
  ++captures;
  calls.push_back(Call::Capture);
  captured_ = true;
}

void FakePlatform::releaseCapture() {
  ++releases;
  calls.push_back(Call::Release);
  captured_ = false;
}

void FakePlatform::setCursor(PointerCursor shape) {
  cursors.push_back(shape);
  calls.push_back(Call::Cursor);
}

bool FakePlatform::addTrayIcon(std::string_view tip) {
  if (!exists_ || !trayAvailable) return false;
  trayTips.emplace_back(tip);
  calls.push_back(Call::TrayAdd);
  trayShown_ = true;
  return true;
}

void FakePlatform::removeTrayIcon() {
  ++trayRemovals;
  calls.push_back(Call::TrayRemove);
  trayShown_ = false;
}

void FakePlatform::runUntilWindowGone() {
  int ticks = 0;
  // Resting ticks count towards maxTicks as well, so a core that rests with nothing posted still
  // gets out of this loop.
  while (exists_ && ticks < maxTicks) {
    runPosted();
    if (!exists_) break;
    ++ticks;
    tick(1);
  }
}

void FakePlatform::postMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  // The window is looked up when the queue runs, so a message posted before destruction and run
  // after it is dropped by send.
  post([this, message, wParam, lParam] { send(message, wParam, lParam); });
}

intptr_t FakePlatform::defaultWindowProc(Message message, uintptr_t wParam, intptr_t lParam) {
  defaulted.push_back({message, wParam, lParam});
  return systemDefault(*this, message, wParam);
}

bool FakePlatform::openKeyboardLights() {
  ++lightOpens;
  lightsOpen_ = lightsAvailable;
  return lightsOpen_;
}

std::optional<uint32_t> FakePlatform::queryKeyboardLights() {
  if (!lightsOpen_ || lightsQueryFails) return std::nullopt;
  return lights;
}

bool FakePlatform::setKeyboardLights(uint32_t flags) {
  if (!lightsOpen_) return false;
  lightWrites.push_back(flags);
  // Only the bits in KeyboardLight::All are taken from flags; the others keep their device value,
  // while lightWrites holds the flags unmasked.
  lights = (lights & ~KeyboardLight::All) | (flags & KeyboardLight::All);
  return true;
}

void FakePlatform::closeKeyboardLights() {
  ++lightCloses;
  lightsOpen_ = false;
}

}  // namespace larkspin::testing
