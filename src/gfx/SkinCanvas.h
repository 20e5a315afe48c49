// The back buffer together with every loaded skin image and the skin buttons.
// One canvas exists per run; it owns the images and the buttons.
//
// Image indices are load order: the n-th addImage or loadImage call gets
// index n, whether or not its file decoded (a file that does not decode
// leaves an empty 0 x 0 image in its place, which draws nothing).
//
// GUI thread only: the window procedure (hit test, capture fields), the key
// handler (hotkeys) and the frame update (updateButtons) all run there.
#pragma once

#include "gfx/Blit.h"
#include "gfx/ImageStatus.h"
#include "gfx/SkinButton.h"
#include "gfx/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace larkspin {

class VirtualFileSystem;

struct [[nodiscard]] ImageLoadResult {
  int32_t index = 0;  // the image's place in the list, valid even on failure
  ImageStatus status = ImageStatus::Loaded;
  [[nodiscard]] bool ok() const { return status == ImageStatus::Loaded; }
};

class SkinCanvas {
 public:
  SkinCanvas() = default;
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;

  // The canvas's own surface becomes the back buffer (see Surface).
  [[nodiscard]] bool makeBackBuffer(int32_t width, int32_t height) { return backBuffer_.makeBackBuffer(width, height); }
  [[nodiscard]] Surface& backBuffer() { return backBuffer_; }
  [[nodiscard]] const Surface& backBuffer() const { return backBuffer_; }

  // Reads a TGA file through the file layer and appends it (see addImage).
  ImageLoadResult loadImage(VirtualFileSystem& files, std::string_view name, bool premultiply);
  // Appends a new image decoded from TGA bytes; its index is the number of
  // images before the call.
  ImageLoadResult addImage(std::span<const std::byte> file, bool premultiply);

  // The image at `index`. Surfaces never move once added, so references stay
  // valid for the canvas's life. Throws std::out_of_range for an index that
  // addImage has not returned.
  [[nodiscard]] Surface& image(int32_t index);
  [[nodiscard]] const Surface& image(int32_t index) const;
  [[nodiscard]] int32_t imageCount() const { return static_cast<int32_t>(images_.size()); }

  // Appends a button as wide as its image and half as high, with glow 0.
  // Throws std::out_of_range when the image is not loaded.
  void registerButton(int32_t id, int32_t imageIndex, int32_t x, int32_t y, int32_t hotkey);

  // The id of the first button, in registration order, whose rectangle holds
  // the point and whose normal picture is opaque there; 0 for none or while
  // the canvas is disabled.
  [[nodiscard]] int32_t hitTest(int32_t x, int32_t y) const;

  // The id of the first button with this hotkey, which is lit at full glow;
  // 0 for a key code of 0 or one that no button has. Works while disabled.
  [[nodiscard]] int32_t hotkeyButton(int32_t keyCode);

  // Once per frame, after the background is in the back buffer: decays the
  // glows, lights the button under the pointer (x, y in back-buffer pixels),
  // shows the pressed picture of a held button and blends the buttons into
  // the back buffer. Does nothing while the canvas is disabled.
  // With `record`, the blends are appended to it instead of drawn (the
  // frame update draws them after it knows what changed).
  void updateButtons(int32_t x, int32_t y, BlitList* record = nullptr);

  [[nodiscard]] std::span<SkinButton> buttons() { return buttons_; }
  [[nodiscard]] std::span<const SkinButton> buttons() const { return buttons_; }

  // Buttons react only while enabled; the frame update sets it per scene.
  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Set by the window procedure while the left button is held after a press.
  [[nodiscard]] bool capturing() const { return capturing_; }
  void setCapturing(bool capturing) { capturing_ = capturing; }
  // The button under the pointer when the press began; 0 for none.
  [[nodiscard]] int32_t capturedButtonId() const { return capturedButtonId_; }
  void setCapturedButtonId(int32_t id) { capturedButtonId_ = id; }
  // The button under the pointer as of the last updateButtons; 0 for none.
  [[nodiscard]] int32_t hoveredButtonId() const { return hoveredButtonId_; }
  void setHoveredButtonId(int32_t id) { hoveredButtonId_ = id; }

 private:
  void drawButtonPicture(const SkinButton& button, int32_t sourceRow, int32_t alpha, BlitList* record);

  Surface backBuffer_;
  std::vector<std::unique_ptr<Surface>> images_;
  std::vector<SkinButton> buttons_;
  bool enabled_ = true;
  int32_t capturedButtonId_ = 0;
  bool capturing_ = false;
  int32_t hoveredButtonId_ = 0;
};

}  // namespace larkspin
