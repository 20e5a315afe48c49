// The player against fakes: a recording platform, a scripted audio engine,
// the real skin (the data.pak linked into the tests) and a temporary music
// folder.
#pragma once

#include "app/PlayerApp.h"
#include "fakes/FakeAudioEngine.h"
#include "fakes/FakePlatform.h"
#include "gfx/Surface.h"
#include "platform/EmbeddedArchive.h"
#include "support/TempTree.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace larkspin::testing {

// A surface made from a pixel rule, through the TGA reader.
inline Surface makeSurface(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  std::vector<std::byte> file(18 + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  file[2] = std::byte{2};
  file[12] = static_cast<std::byte>(width & 0xFF);
  file[13] = static_cast<std::byte>(width >> 8);
  file[14] = static_cast<std::byte>(height & 0xFF);
  file[15] = static_cast<std::byte>(height >> 8);
  file[16] = std::byte{32};
  size_t at = 18;
  for (int32_t row = height - 1; row >= 0; --row) {  // bottom row first
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = pixel(x, row);
      for (int shift = 0; shift < 32; shift += 8) file[at++] = static_cast<std::byte>((value >> shift) & 0xFF);
    }
  }
  Surface surface;
  EXPECT_EQ(surface.loadTga(file, false), ImageStatus::Loaded);
  return surface;
}

class AppTest : public ::testing::Test {
 protected:
  using File = FakeAudioEngine::File;
  using Kind = FakeAudioEngine::Kind;

  AppTest() {
    platform.openKeyboardLights();
    files.registerFormat(pak);
    files.mountByExtension("data.pak", embeddedArchive());
  }

  // Puts a music file into the folder and tells the engine what it holds.
  void addTrack(const std::string& name, File file) {
    std::ofstream(music.root() / name) << "x";
    audio.files[name] = file;
  }
  void addStreams(std::initializer_list<std::string> names, uint64_t length = 1000) {
    for (const auto& name : names) addTrack(name, {Kind::Stream, length});
  }

  // The app after its start-up (the first track playing, logo scene).
  void startApp() {
    app = std::make_unique<PlayerApp>(platform, audio, files, music.root().string());
    const RunResult result = app->start();
    ASSERT_EQ(result.outcome, RunOutcome::Finished) << describe(result);
  }

  // Another player over the same music folder and skin, started, with a
  // platform (lights open) and an engine of its own: for tests that compare
  // two runs. Its engine knows the files the fixture's engine knows.
  struct OwnPlayer {
    FakePlatform platform;
    FakeAudioEngine audio;
    std::unique_ptr<PlayerApp> app;  // last: goes first
  };
  [[nodiscard]] std::unique_ptr<OwnPlayer> startOwnPlayer() {
    auto own = std::make_unique<OwnPlayer>();
    own->platform.openKeyboardLights();
    own->audio.files = audio.files;
    own->app = std::make_unique<PlayerApp>(own->platform, own->audio, files, music.root().string());
    EXPECT_EQ(own->app->start().outcome, RunOutcome::Finished);
    return own;
  }

  // Runs frames until the cover scene is fully shown.
  void toCover() {
    for (int i = 0; i < 1000 && !(app->scene == Scene::Cover && app->fadeLevel == 255); ++i) platform.tick();
    ASSERT_EQ(app->scene, Scene::Cover);
    ASSERT_EQ(app->fadeLevel, 255);
  }

  // Puts the app into the closing scene, fully shown.
  void toPostcover(bool closing) {
    app->scene = Scene::Postcover;
    app->closing = closing;
    app->fadeLevel = 255;
    app->fadeStep = 1;
    platform.tick();
  }

  [[nodiscard]] ScreenPoint origin() const { return platform.clientOrigin(); }
  // Moves the pointer to a client point.
  void pointAt(ClientPoint p) { platform.pointer = {origin().x + p.x, origin().y + p.y}; }
  void press(ClientPoint p) {
    pointAt(p);
    platform.mouse(Message::LButtonDown, p.x, p.y, MouseKey::Left);
  }
  void release(ClientPoint p) {
    pointAt(p);
    platform.mouse(Message::LButtonUp, p.x, p.y);
  }
  void click(ClientPoint p) {
    press(p);
    release(p);
  }
  void key(uint32_t code) { platform.send(Message::KeyDown, code, kKeyDownParam); }
  void keyUp(uint32_t code) { platform.send(Message::KeyUp, code, kKeyUpParam); }

  // A client point where the hit test finds button `id` (the canvas must be
  // enabled, as it is in the cover scene).
  [[nodiscard]] ClientPoint pointOn(int32_t id) const {
    for (const SkinButton& button : app->canvas->buttons()) {
      if (button.id != id) continue;
      for (int32_t y = button.y + button.height / 2; y < button.y + button.height; ++y) {
        for (int32_t x = button.x + button.width / 2; x < button.x + button.width; ++x) {
          if (app->canvas->hitTest(x, y) == id) return {x, y};
        }
      }
      for (int32_t y = button.y; y < button.y + button.height; ++y) {
        for (int32_t x = button.x; x < button.x + button.width; ++x) {
          if (app->canvas->hitTest(x, y) == id) return {x, y};
        }
      }
    }
    ADD_FAILURE() << "no point hits button " << id;
    return {};
  }
  // A point of the window over no button.
  [[nodiscard]] ClientPoint pointOnNoButton() const {
    for (int32_t y = 240; y >= 0; y -= 4) {
      for (int32_t x = 420; x >= 0; x -= 4) {
        if (app->canvas->hitTest(x, y) == 0) return {x, y};
      }
    }
    ADD_FAILURE() << "every point hits a button";
    return {};
  }

  FakePlatform platform;
  FakeAudioEngine audio;
  PakFormat pak{[](std::string_view, std::string_view) {}};
  VirtualFileSystem files;
  TempTree music;
  std::unique_ptr<PlayerApp> app;  // last: goes first
};

}  // namespace larkspin::testing
