// A stand-in for the player's core on the real X11 backend, driven by
// x11_e2e.sh under Xvfb. It shows the skin's cover the way the player's
// creation handling does and prints, one line each, the messages its window
// procedure receives, so the script can check what xdotool's input became.
//
// Keys it reacts to (besides printing them): F presents the cover at half
// opacity, G at full opacity, D toggles window dragging, M posts a minimise command, Q destroys
// the window (which ends the loop), R makes every tick rest the loop's clock and T
// prints how many ticks ran since R.
//
// Options: --root RRGGBB paints the root window (so pixels outside the
// window's shape are known), --opacity N is the first present's opacity,
// --leds DIR drives the keyboard lights of a stand-in LED tree (all dark
// once open) and gives them back when the loop has ended.
// `--send-close WINDOW` instead acts as another client: it sends the window
// manager's close request (WM_DELETE_WINDOW) to a window and exits;
// `--cover-screen` maps a window over the whole screen and waits to be killed.
// The probe prints "covered 1" / "covered 0" when its window's cover changes.
#include "gfx/Surface.h"
#include "platform/EmbeddedArchive.h"
#include "platform/RowRuns.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"
// Last: Xlib's macros (None, Status, ...) would break the headers above.
#include "platform/x11/X11Platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace larkspin;

const char* messageName(Message message) {
  switch (message) {
    case Message::Create: return "Create";
    case Message::Destroy: return "Destroy";
    case Message::Close: return "Close";
    case Message::SetCursor: return "SetCursor";
    case Message::KeyDown: return "KeyDown";
    case Message::KeyUp: return "KeyUp";
    case Message::SysCommand: return "SysCommand";
    case Message::MouseMove: return "MouseMove";
    case Message::LButtonDown: return "LButtonDown";
    case Message::LButtonUp: return "LButtonUp";
    case Message::RButtonDown: return "RButtonDown";
    case Message::RButtonUp: return "RButtonUp";
    case Message::MButtonDown: return "MButtonDown";
    case Message::MButtonUp: return "MButtonUp";
    case Message::MouseWheel: return "MouseWheel";
    case Message::Command: return "Command";
    case Message::TrayNotify: return "TrayNotify";
    case Message::OtherDiskStarted: return "OtherDiskStarted";
    case Message::ContextMenu: return "ContextMenu";
  }
  return "?";
}

struct Probe {
  explicit Probe(std::filesystem::path ledRoot) : platform(std::move(ledRoot)) {}

  x11::X11Platform platform;
  Surface cover;
  uint8_t firstOpacity = 255;
  bool dragging = true;
  ScreenPoint dragCursorStart;
  ScreenPoint dragWindowStart;
  int ticks = 0;
  // R: every tick asks the loop to rest until something happens; T tells
  // how many ticks ran meanwhile and ends it.
  bool resting = false;
  int restingTicks = 0;
  bool covered = false;  // as last printed

  void show(uint8_t opacity) {
    const PixelView view{cover.pixels(), cover.width(), cover.height()};
    if (platform.layered()) {
      platform.present(view, opacity);
    } else {
      platform.presentOpaque(view);
    }
    std::printf("presented %d\n", opacity);
  }

  // The player's creation handling: centre, first picture, shape, show.
  void onCreate() {
    const ScreenRect r = platform.windowRect();
    const ScreenSize screen = platform.screenSize();
    const ScreenPoint centre{(r.left + screen.width - r.right) / 2, (r.top + screen.height - r.bottom) / 2};
    show(firstOpacity);
    platform.moveWindow(centre);
    const auto runs = opaqueRowRuns({cover.pixels(), cover.width(), cover.height()});
    if (!platform.layered()) {
      platform.setShape(runs);
      platform.showWindow(ShowCommand::Show);
    } else {
      platform.setInputShape(runs);
    }
  }

  void onKey(uintptr_t key) {
    if (key == 'F') show(128);
    if (key == 'G') show(255);
    if (key == 'D') dragging = !dragging;
    if (key == 'M') platform.postMessage(Message::SysCommand, SysCommand::Minimize, 0);
    if (key == 'Q') platform.destroyWindow();
    if (key == 'R') {
      resting = true;
      restingTicks = 0;
    }
    if (key == 'T' && resting) {
      std::printf("resting ticks %d\n", restingTicks);
      resting = false;
    }
  }

  intptr_t procedure(Message message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
      case Message::KeyDown:
      case Message::KeyUp:
        std::printf("%s 0x%02X %s\n", messageName(message), static_cast<unsigned>(wParam),
                    lParam == kKeyRepeatParam ? "repeat" : "");
        break;
      case Message::MouseMove:
      case Message::LButtonDown:
      case Message::LButtonUp:
      case Message::RButtonDown:
      case Message::RButtonUp:
        std::printf("%s %d %d keys=%u\n", messageName(message), pointParamX(lParam), pointParamY(lParam),
                    static_cast<unsigned>(wParam));
        break;
      case Message::SysCommand:
      case Message::TrayNotify:
        std::printf("%s 0x%X 0x%X\n", messageName(message), static_cast<unsigned>(wParam),
                    static_cast<unsigned>(lParam));
        break;
      default:
        std::printf("%s\n", messageName(message));
        break;
    }
    std::fflush(stdout);
    switch (message) {
      case Message::Create: onCreate(); break;
      case Message::SetCursor: platform.setCursor(PointerCursor::Hand); return 1;
      case Message::KeyDown: onKey(wParam); break;
      case Message::Close: platform.destroyWindow(); return 1;
      case Message::LButtonDown:
        platform.setCapture();
        dragCursorStart = platform.pointerPosition();
        dragWindowStart = {platform.windowRect().left, platform.windowRect().top};
        break;
      case Message::MouseMove:
        if (platform.hasCapture() && dragging) {
          const ScreenPoint now = platform.pointerPosition();
          platform.moveWindow({dragWindowStart.x + now.x - dragCursorStart.x,
                               dragWindowStart.y + now.y - dragCursorStart.y});
        }
        break;
      case Message::LButtonUp: platform.releaseCapture(); break;
      case Message::SysCommand:
        if (wParam == SysCommand::Minimize && platform.hasTray()) {
          platform.showWindow(ShowCommand::Minimize);
          platform.showWindow(ShowCommand::Hide);
          std::printf("hidden\n");
          std::fflush(stdout);
          return 0;
        }
        if (wParam == SysCommand::Restore) {
          platform.showWindow(ShowCommand::Show);
          platform.showWindow(ShowCommand::Restore);
          std::printf("restored\n");
          std::fflush(stdout);
          return 0;
        }
        break;
      case Message::TrayNotify:
        if (lParam == static_cast<intptr_t>(Message::LButtonUp) || lParam == static_cast<intptr_t>(Message::RButtonUp)) {
          platform.sendMessage(Message::SysCommand,
                               platform.windowVisible() ? SysCommand::Minimize : SysCommand::Restore, 0);
        }
        return 1;
      default: break;
    }
    return platform.defaultWindowProc(message, wParam, lParam);
  }
};

[[nodiscard]] bool loadCover(Surface& cover) {
  PakFormat pak;
  VirtualFileSystem files;
  files.registerFormat(pak);
  files.mountByExtension("data.pak", embeddedArchive());
  const auto bytes = files.readWholeFile("data/cover.tga");
  files.unmountAll();
  return bytes && cover.loadTga(*bytes, true) == ImageStatus::Loaded;
}

void paintRoot(Display* display, unsigned long rgb) {
  const Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, rgb);
  XClearWindow(display, root);
  XSync(display, False);
}

int sendCloseRequest(const char* windowId) {
  const x11::DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return 2;
  const Window target = std::strtoul(windowId, nullptr, 16);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), target, False, NoEventMask, &event);
  XSync(display.get(), False);
  return 0;
}

// The first pixel of the cover whose alpha is neither 0 nor 255, scanning
// rows from the middle down: where the layered path's blending shows.
void printSoftSample(const Surface& cover) {
  for (int32_t y = cover.height() / 2; y < cover.height(); ++y) {
    for (int32_t x = 0; x < cover.width(); ++x) {
      const uint32_t alpha = cover.at(x, y) >> 24;
      if (alpha >= 64 && alpha <= 192) {
        std::printf("sample %d %d %08X\n", x, y, cover.at(x, y));
        return;
      }
    }
  }
}

}  // namespace

// Another client's window over the whole screen, until killed.
int coverScreen() {
  const x11::DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return 2;
  Display* d = display.get();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  const Window cover = XCreateWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(DisplayWidth(d, 0)),
                                     static_cast<unsigned>(DisplayHeight(d, 0)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, cover);
  XSync(d, False);
  std::printf("covering\n");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 3 && std::string_view(argv[1]) == "--send-close") return sendCloseRequest(argv[2]);
  if (argc == 2 && std::string_view(argv[1]) == "--cover-screen") return coverScreen();
  std::filesystem::path ledRoot = "/sys/class/leds";
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string_view(argv[i]) == "--leds") ledRoot = argv[i + 1];
  auto probe = std::make_unique<Probe>(ledRoot);
  if (!probe->platform.connected()) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--root") paintRoot(probe->platform.display(), std::strtoul(argv[i + 1], nullptr, 16));
    if (option == "--opacity") probe->firstOpacity = static_cast<uint8_t>(std::atoi(argv[i + 1]));
  }
  if (!loadCover(probe->cover)) {
    std::fprintf(stderr, "no cover in the embedded archive\n");
    return 2;
  }
  Probe& p = *probe;
  p.platform.setWindowProc([&p](Message m, uintptr_t w, intptr_t l) { return p.procedure(m, w, l); });
  p.platform.setTickCallback([&p] {
    if (++p.ticks == 100) std::printf("ticks 100\n");
    if (p.platform.windowCovered() != p.covered) {
      p.covered = !p.covered;
      std::printf("covered %d\n", p.covered ? 1 : 0);
    }
    if (p.resting) {
      ++p.restingTicks;
      p.platform.restTicks();
    }
  });
  const WindowSpec spec{p.cover.width(), p.cover.height(), "Larkspin[one]", "XPlayerByMorvenhal(MVH)",
                        p.platform.layered()};
  if (!p.platform.createWindow(spec)) {
    std::fprintf(stderr, "createWindow failed\n");
    return 3;
  }
  // The icon docks a moment later; `tray` says a tray manager took the add.
  const bool trayAdded = p.platform.addTrayIcon("Larkspin[one]\nhttps://example.org/larkspin");
  std::printf("ready window=0x%lx layered=%d shm=%d tray=%d\n", p.platform.window(), p.platform.layered() ? 1 : 0,
              p.platform.usesSharedMemory() ? 1 : 0, trayAdded ? 1 : 0);
  // Samples the script compares with the screen: premultiplied colour bytes
  // and alpha of a few cover pixels.
  for (const auto& [x, y] : {std::pair{215, 124}, std::pair{100, 60}, std::pair{300, 200}, std::pair{0, 0},
                            std::pair{429, 0}, std::pair{0, 247}, std::pair{429, 247}, std::pair{2, 124}}) {
    std::printf("sample %d %d %08X\n", x, y, p.cover.at(x, y));
  }
  printSoftSample(p.cover);
  std::printf("samples done\n");
  const bool drivesLights = ledRoot != "/sys/class/leds";
  if (drivesLights && p.platform.openKeyboardLights() && p.platform.setKeyboardLights(0)) std::printf("lights open\n");
  // The engine's end-of-track notice comes from another thread like this.
  std::thread poster([&p] { p.platform.post([] { std::printf("posted from another thread\n"); }); });
  p.platform.runUntilWindowGone();
  poster.join();
  std::printf("loop ended\n");
  if (drivesLights) {
    p.platform.closeKeyboardLights();
    std::printf("lights closed\n");
  }
  return 0;
}
