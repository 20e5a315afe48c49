// Larkspin's entry point: sets up the process-wide services in a fixed
// order, runs the one PlayerApp until its window is gone, and takes the
// services down again. It always exits with 0.
//
// Order of life: the platform (whose layered() decides, once, between the
// per-pixel-alpha window and the shaped one), the keyboard lights (opened
// through the platform), the PAK format and the file layer with the
// embedded skin mounted as data.pak, the sound engine with its end-of-track
// relay, then the PlayerApp. Each goes in the reverse order; the engine
// (and its mixer thread) before the platform that its notices are posted to.
#include "app/PlatformKeyboardLights.h"
#include "app/PlayerApp.h"
#include "app/TrackEndRelay.h"
#include "engine/SoundEngine.h"
#include "platform/EmbeddedArchive.h"
#include "platform/Platform.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <cstdio>
#include <memory>

namespace {

using namespace larkspin;

void runPlayer(Platform& platform, VirtualFileSystem& files) {
  engine::SoundEngine soundEngine;
  const auto relay = std::make_shared<TrackEndRelay>(platform);
  (void)soundEngine.setEndListener(relay->listener());
  PlayerApp app(platform, soundEngine, files);
  const auto attachment = relay->attach(app);
  const RunResult result = app.run();
  switch (result.outcome) {
    case RunOutcome::Finished: break;
    case RunOutcome::SkinMissing: platform.messageBox(describe(result), "ERROR"); break;
    case RunOutcome::NoWindow: std::fprintf(stderr, "larkspin: %s\n", describe(result).c_str()); break;
  }
}

}  // namespace

int main() {
  const std::unique_ptr<Platform> platform = openPlatform();
  (void)platform->openKeyboardLights();
  {
    PakFormat pakFormat([&platform](std::string_view text, std::string_view caption) {
      platform->messageBox(text, caption);
    });
    VirtualFileSystem files;
    files.registerFormat(pakFormat);
    const auto archive = embeddedArchive();
    if (archive.empty()) {
      platform->messageBox("data.pak not found", "ERROR");
    } else {
      (void)files.mountByExtension("data.pak", archive);
      runPlayer(*platform, files);
    }
    files.unmountAll();
  }
  restoreKeyboardLights(*platform);
  platform->closeKeyboardLights();
  return 0;
}
