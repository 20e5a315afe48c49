// The player's pop-up menu on X11: a few items on an override-redirect
// window, drawn with cairo, that holds the pointer and the keyboard while it
// is open. A click on an item, or Return on the lit one, chooses it; a click
// elsewhere or Escape closes it without a choice. GUI thread only.
#pragma once

#include "platform/Platform.h"
#include "platform/x11/XConnection.h"

#include <functional>
#include <span>
#include <vector>

namespace larkspin::x11 {

class PopupMenu {
 public:
  using ChoiceHandler = std::function<void(uint32_t id)>;

  PopupMenu(const XConnection& connection, ChoiceHandler onChoice);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  ~PopupMenu() = default;

  // Opens with its top-left at `at`, moved to lie inside `area`; an open
  // menu is replaced. Nothing is shown when the pointer cannot be held.
  void open(std::span<const MenuItem> items, ScreenPoint at, ScreenRect area);
  void close();
  [[nodiscard]] bool isOpen() const { return static_cast<bool>(window_); }

  // Handles an event meant for the menu; false when it was none.
  bool handle(const XEvent& event);

 private:
  [[nodiscard]] int itemAt(int x, int y) const;
  void light(int index);
  void choose(int index);
  void onKey(const XKeyEvent& event);
  void draw() const;

  const XConnection& connection_;
  ChoiceHandler onChoice_;
  std::vector<MenuItem> items_;
  WindowHandle window_;
  int width_ = 0;
  int height_ = 0;
  int lit_ = -1;
};

}  // namespace larkspin::x11
