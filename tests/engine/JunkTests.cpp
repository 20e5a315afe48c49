// Files that are no music: every load fails cleanly, nothing hangs.
#include <filesystem>
#include <fstream>
#include <random>

#include "EngineTestSupport.h"
#include "engine/TrackRender.h"
#include "support/TempTree.h"

namespace larkspin::engine::testing {
namespace {

namespace fs = std::filesystem;

class Junk : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<char>& bytes) const {
    const fs::path path = folder / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader opens the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  static std::vector<char> randomBytes(std::size_t size, unsigned seed) {
    // The standard fixes mt19937's output for a seed, so every run tests the same bytes and a
    // failure can be repeated.
    std::mt19937 random(seed);
    std::vector<char> bytes(size);
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
  }
  static std::vector<char> headOf(const std::string& path, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A source shorter than size, or one that can't be opened, gives just the bytes read and no
    // zero padding.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }
  larkspin::testing::TempTree tree;
  // Refers into tree, so it must stay declared after it.
  const fs::path& folder = tree.root();
};

TEST_F(Junk, NeitherStreamNorModuleLoads) {
  std::vector<std::string> paths;
  paths.push_back(write("empty.mp3", {}));
  paths.push_back(write("empty.xm", {}));
  // Seven extensions with two seeds each make 14 files, of 50,000 and 100,000 bytes. The content
  // is noise, so the extension alone must not persuade a loader.
  for (const char* ext : {".wav", ".ogg", ".mp3", ".mod", ".s3m", ".xm", ".it"})
    for (const unsigned seed : {1u, 2u})
      paths.push_back(write(std::string("random") + std::to_string(seed) + ext, randomBytes(seed * 50'000, seed)));
  paths.push_back(write("text.mod", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c', '\n'}));
  paths.push_back(write("header-only.s3m", headOf(kS3m, 64)));
  paths.push_back(write("header-only.xm", headOf(kXm, 60)));
  // 44 bytes is the usual length of a WAV header, which leaves no samples behind it.
  paths.push_back(write("header-only.wav", headOf(fixture("tone-44k-stereo.wav"), 44)));
  paths.push_back(write("cut.ogg", headOf(fixture("tone-48k-mono.ogg"), 100)));
  // A directory with a music extension: the path exists but can't be read as a file.
  fs::create_directories(folder / "folder.ogg");
  paths.push_back((folder / "folder.ogg").string());
  paths.push_back((folder / "missing.mp3").string());

  // One engine takes all the failures in turn, so a failed load that harmed it would show up on
  // later paths.
  auto engine = offlineEngine();
  for (const std::string& path : paths) {
    EXPECT_EQ(engine->createStream(path), kNoChannel) << path;
    EXPECT_EQ(engine->loadModule(path), kNoChannel) << path;
  }
}

// A file cut short inside its music data may still open (the decoders keep
// what they can); it must then play to a clean end.
TEST_F(Junk, TruncatedMusicPlaysToAnEndOrFails) {
  const std::vector<std::string> paths = {
      write("half.s3m", headOf(kS3m, std::filesystem::file_size(kS3m) / 2)),
      write("half.xm", headOf(kXm, std::filesystem::file_size(kXm) / 3)),
      write("half.ogg",
            headOf(fixture("tone-48k-mono.ogg"), std::filesystem::file_size(fixture("tone-48k-mono.ogg")) / 2)),
      write("half.mp3", headOf(fixture("tone-44k.mp3"), std::filesystem::file_size(fixture("tone-44k.mp3")) / 2)),
      write("half.wav", headOf(fixture("tone-44k-stereo.wav"), 20'000)),
  };
  auto engine = offlineEngine();
  for (const std::string& path : paths) {
    const std::optional<OpenedTrack> track = openTrack(*engine, path);
    // Refusing a cut file is a valid outcome; the checks below are for those that open.
    if (!track) continue;
    // The callback returns true to go on, so rendering ends with the track or at the cap of 600
    // seconds. Reaching the cap fails the check below, which turns an endless track into a failure
    // instead of a hang.
    const std::uint64_t frames =
        renderChannel(*engine, track->handle, 600 * kRate, [](std::span<const float>) { return true; });
    EXPECT_LT(frames, 600 * kRate) << path << " plays to an end";
    EXPECT_EQ(engine->isActive(track->handle), kChannelStopped) << path;
  }
}

}  // namespace
}  // namespace larkspin::engine::testing
