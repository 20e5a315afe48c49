// The player's pop-up menu on X11: a few items on an override-redirect
// window that holds the pointer and the keyboard while it is open, drawn as
// the skin draws (MenuPicture: the skin's bitmap font on its plate) and cut
// to the picture's rounded corners. A click on an item, or Return on the lit
// one, chooses it; a click elsewhere or Escape closes it without a choice.
// On a HiDPI display the picture is shown enlarged by the window's scale,
// each skin pixel a block, as the main window is. GUI thread only.
#pragma once

#include "platform/MenuPicture.h"
#include "platform/Platform.h"
#include "platform/x11/XConnection.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace larkspin::x11 {

class PopupMenu {
 public:
  using ChoiceHandler = std::function<void(uint32_t id)>;

  PopupMenu(const XConnection& connection, int scale, ChoiceHandler onChoice);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu() = default;

  // Opens with its top-left at `at` (screen pixels), moved to lie inside
  // `area`, its labels
  // in `font` (see MenuPicture; it must outlive the open menu); an open
  // menu is replaced. Nothing is shown when the pointer cannot be held.
  void open(std::span<const MenuItem> items, ScreenPoint at, ScreenRect area, const BitmapFont* font);
  void close();
  [[nodiscard]] bool isOpen() const { return static_cast<bool>(window_); }

  // Handles an event meant for the menu; false when it was none.
  bool handle(const XEvent& event);

 private:
  [[nodiscard]] bool createWindow(ScreenPoint topLeft);
  // The item under a point of the window.
  [[nodiscard]] int itemAt(int x, int y) const;
  void light(int index);
  void choose(int index);
  void onKey(const XKeyEvent& event);
  void draw();

  const XConnection& connection_;
  int scale_ = 1;
  ChoiceHandler onChoice_;
  std::unique_ptr<MenuPicture> picture_;
  std::vector<uint32_t> enlarged_;  // the picture at the window's scale, when it is above 1
  WindowHandle window_;
  ColormapHandle colormap_;
  GcHandle gc_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int lit_ = MenuPicture::kNone;
};

}  // namespace larkspin::x11
