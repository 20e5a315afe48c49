// Larkspin's entry point on Windows: the Win32 platform (layered when user32
// offers UpdateLayeredWindow) and the sound engine on the default output,
// handed to the player's process life. The command line and the show
// command are not used.
#include "app/PlayerProcess.h"
#include "engine/SoundEngine.h"
#include "platform/EmbeddedArchive.h"
#include "platform/Platform.h"

#include <windows.h>

#include <memory>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*showCommand*/) {
  using namespace larkspin;
  // The platform outlives the engine: the engine's end notices are posted
  // to it until the mixer thread has stopped.
  const std::unique_ptr<Platform> platform = openPlatform();
  engine::SoundEngine soundEngine;
  return runPlayerProcess({*platform, soundEngine, embeddedArchive(), "."});
}
