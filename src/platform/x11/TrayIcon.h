// The notification-area icon through the freedesktop system-tray protocol:
// a small window of ours that the tray manager (the owner of
// _NET_SYSTEM_TRAY_S<screen>) embeds with XEmbed. The icon re-docks by
// itself when a tray manager starts after it was added, or restarts.
//
// The tip text goes into the icon window's name, which tray managers show
// as its tooltip where they show one.
#pragma once

#include "gfx/Surface.h"
#include "platform/x11/XConnection.h"
#include "platform/x11/XHandles.h"

#include <functional>
#include <string>
#include <vector>

namespace larkspin::x11 {

class TrayIcon {
 public:
  // Called with the mouse message (LButtonDown / LButtonUp / RButtonDown /
  // RButtonUp / MButtonDown / MButtonUp) for every click on the icon.
  using ClickHandler = std::function<void(uint32_t mouseMessage)>;
  // Called when a docked icon loses its tray (the tray quit or crashed).
  using LostHandler = std::function<void()>;

  // `scale`: the display's window scale; the icon asks the tray for a slot
  // that much larger than the usual 22 pixels (the tray decides).
  TrayIcon(const XConnection& connection, std::vector<Surface> icons, int scale, ClickHandler onClick,
           LostHandler onLost);
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon() = default;

  // Whether a tray manager is running now.
  [[nodiscard]] bool trayAvailable() const;

  // Shows the icon with a tip; false when there is no tray manager (the icon
  // then docks as soon as one appears).
  bool add(std::string_view tip);
  void remove();
  [[nodiscard]] bool added() const { return wanted_; }
  // Whether a tray has taken the icon in (embedded it); a tray that owns
  // the selection but never embeds does not count.
  [[nodiscard]] bool docked() const { return docked_; }
  [[nodiscard]] Window window() const { return window_.get(); }

  // Handles an event meant for the icon; false when it was not one.
  bool handle(const XEvent& event);

 private:
  void createWindow();
  void dock();
  void draw();
  void layOverBackground(std::vector<uint32_t>& pixels) const;
  void undocked();
  [[nodiscard]] const Surface* pictureFor(int side) const;

  const XConnection& connection_;
  std::vector<Surface> icons_;
  ClickHandler onClick_;
  LostHandler onLost_;
  WindowHandle window_;
  ColormapHandle colormap_;
  GcHandle gc_;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  int scale_ = 1;
  int width_ = 22;   // the slot the tray gives the icon
  int height_ = 22;
  int side_ = 22;    // the square picture inside it
  bool wanted_ = false;
  bool docked_ = false;
  std::string tip_;
};

}  // namespace larkspin::x11
