// Larkspin's entry point on Windows. The command line and the show command
// are not used.
#include "app/PlatformKeyboardLights.h"
#include "app/PlayerApp.h"
#include "app/TrackEndRelay.h"
#include "engine/SoundEngine.h"
#include "platform/EmbeddedArchive.h"
#include "platform/Platform.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <windows.h>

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

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*showCommand*/) {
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
