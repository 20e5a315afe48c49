/*
 * Keeps the window as plain state in memory and lets tick() drive it: posted functions run first,
 * then the tick callback, and what either presents reaches picture_ through capture(). exists_ is
 * the gate: without a window, ticking, moving, showing, presenting and sending messages do
 * nothing. sendMessage() calls the window procedure directly on the caller's stack, so window
 * state can change in the middle of a method; postMessage() wraps the same call in a posted
 * function for tick() to run.
 */
#include "platform/offline/OfflinePlatform.h"

#include "platform/Opacity.h"

#include <algorithm>

namespace larkspin {

namespace {
constexpr uint32_t kAlphaByte = 0xFF000000u;
}  // namespace

bool OfflinePlatform::tick() {
  if (!exists_) return false;
  (void)posted_.runAll();
  // A posted function may have destroyed the window, so exists_ is asked again. The frame still
  // counts as run; the next tick answers false.
  if (exists_ && tick_) tick_();
  return true;
}

bool OfflinePlatform::createWindow(const WindowSpec& spec) {
  if (exists_ || spec.width <= 0 || spec.height <= 0) return false;
  exists_ = true;
  visible_ = false;
  minimised_ = false;
  topLeft_ = {};
  size_ = {spec.width, spec.height};
  // A shape set before creation is dropped here and the picture starts as zero pixels, while
  // presentCount_ runs on from one window to the next.
  shape_.clear();
  picture_ = {std::vector<uint32_t>(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height)), spec.width,
              spec.height};
  // Sent once the state is complete, since the procedure runs inside this call and may use the
  // window or destroy it; hence the second look at exists_ below.
  sendMessage(Message::Create, 0, 0);
  if (exists_ && spec.visibleAtCreation) visible_ = true;
  return true;
}

void OfflinePlatform::destroyWindow() {
  if (!exists_) return;
  // Sent while exists_ is still true, because sendMessage() drops everything after that.
  sendMessage(Message::Destroy, 0, 0);
  exists_ = false;
  visible_ = false;
  captured_ = false;
}

ScreenRect OfflinePlatform::windowRect() const {
  if (!exists_) return {};
  return {topLeft_.x, topLeft_.y, topLeft_.x + size_.width, topLeft_.y + size_.height};
}

void OfflinePlatform::moveWindow(ScreenPoint topLeft) {
  if (exists_) topLeft_ = topLeft;
}

void OfflinePlatform::showWindow(ShowCommand command) {
  if (!exists_) return;
  switch (command) {
    case ShowCommand::Show: visible_ = true; break;
    case ShowCommand::Hide:
      visible_ = false;
      captured_ = false;
      break;
    case ShowCommand::Minimize: minimised_ = true; break;
    case ShowCommand::Restore:
      minimised_ = false;
      visible_ = true;
      break;
  }
}

void OfflinePlatform::capture(PixelView picture) {
  std::fill(picture_.pixels.begin(), picture_.pixels.end(), 0u);
  const int32_t columns = std::min(picture.width, picture_.width);
  const int32_t rows = std::min(picture.height, picture_.height);
  for (int32_t y = 0; y < rows; ++y) {
    // Rows are cut by the source's width and laid down by the window's: a picture 100 wide in a
    // window 80 wide copies 80 pixels from offsets 0, 100, 200 to 0, 80, 160.
    const auto from = picture.pixels.subspan(static_cast<size_t>(y) * static_cast<size_t>(picture.width),
                                             static_cast<size_t>(columns));
    std::copy(from.begin(), from.end(), picture_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture_.width);
  }
  ++presentCount_;
}

void OfflinePlatform::present(PixelView picture, uint8_t opacity) {
  if (!exists_ || !picture.valid()) return;
  capture(picture);
  if (opacity == 255) return;
  for (uint32_t& pixel : picture_.pixels) pixel = scalePixel(pixel, opacity);
}

void OfflinePlatform::presentOpaque(PixelView picture) {
  if (!exists_ || !picture.valid()) return;
  capture(picture);
  std::vector<uint32_t>& pixels = picture_.pixels;
  if (shape_.empty()) {
    for (uint32_t& pixel : pixels) pixel |= kAlphaByte;
    return;
  }
  // Only what lies inside the shape is on the screen.
  std::vector<uint32_t> shaped(pixels.size());
  for (const RowRun& run : shape_) {
    if (run.y < 0 || run.y >= picture_.height) continue;
    const int32_t x0 = std::clamp(run.x0, 0, picture_.width);
    // Clamped from x0 upwards, so a reversed or outlying run comes out empty. In a window 100
    // wide, -5 to 20 becomes 0 to 20, and 120 to 130 becomes 100 to 100.
    const int32_t x1 = std::clamp(run.x1, x0, picture_.width);
    const size_t row = static_cast<size_t>(run.y) * static_cast<size_t>(picture_.width);
    for (size_t i = row + static_cast<size_t>(x0); i < row + static_cast<size_t>(x1); ++i) {
      shaped[i] = pixels[i] | kAlphaByte;
    }
  }
  pixels = std::move(shaped);
}

void OfflinePlatform::runUntilWindowGone() {
  // Ends only when a posted function or the tick callback leads to destroyWindow().
  while (tick()) {
  }
}

void OfflinePlatform::postMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  // Whether a window exists is judged when the function runs, so a message still queued once no
  // window is left is dropped.
  post([this, message, wParam, lParam] { (void)sendMessage(message, wParam, lParam); });
}

intptr_t OfflinePlatform::sendMessage(Message message, uintptr_t wParam, intptr_t lParam) {
  if (!exists_ || !proc_) return 0;
  // A copy: the procedure may replace itself while it runs.
  const WindowProc proc = proc_;
  return proc(message, wParam, lParam);
}

}  // namespace larkspin
