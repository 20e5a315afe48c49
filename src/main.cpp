// Larkspin's entry point on Linux: the X11 platform (whose layered() decides,
// once, between the per-pixel-alpha window and the shaped one) and the sound
// engine on the default output, handed to the player's process life.
#include "app/PlayerProcess.h"
#include "engine/SoundEngine.h"
#include "platform/EmbeddedArchive.h"
#include "platform/Platform.h"

#include <memory>

int main() {
  using namespace larkspin;
  // The platform outlives the engine: the engine's end notices are posted
  // to it until the mixer thread has stopped.
  const std::unique_ptr<Platform> platform = openPlatform();
  engine::SoundEngine soundEngine;
  return runPlayerProcess({*platform, soundEngine, embeddedArchive(), "."});
}
