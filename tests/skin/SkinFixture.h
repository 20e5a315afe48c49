// The skin as the player sees it: data.pak mounted through the file layer,
// every picture decoded by the player's TGA reader.
#pragma once

#include "gfx/Surface.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace larkspin::skintest {

struct SkinFile {
  const char* name;
  int width;
  int height;
  bool premultiply;
};

// The 22 pictures in load order, with their sizes and load flags.
inline constexpr std::array<SkinFile, 22> kPictures{{
    {"font_blk.tga", 512, 168, false},  {"cover.tga", 430, 248, true},      {"coverover.tga", 430, 248, true},
    {"coverdata.tga", 430, 248, false}, {"prelogo.tga", 430, 248, true},    {"postcover.tga", 430, 248, true},
    {"postcoverover.tga", 430, 248, true}, {"postcoverdata.tga", 430, 248, false}, {"b_play.tga", 58, 116, true},
    {"b_pause.tga", 34, 68, true},      {"b_stop.tga", 34, 68, true},       {"b_next.tga", 34, 68, true},
    {"b_prev.tga", 34, 68, true},       {"b_slider.tga", 117, 12, true},    {"b_volume.tga", 68, 12, true},
    {"b_min.tga", 10, 36, true},        {"b_max.tga", 10, 36, true},        {"b_close.tga", 10, 36, true},
    {"b_link.tga", 74, 164, true},      {"slider.tga", 16, 11, true},       {"volume.tga", 16, 11, true},
    {"credits.tga", 254, 1150, true},
}};

inline std::vector<std::byte> readDiskFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  for (size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

// Reads every skin file once, out of data.pak.
class Skin {
 public:
  static const Skin& get() {
    static const Skin skin;
    return skin;
  }

  [[nodiscard]] const std::vector<std::byte>& bytes(const std::string& name) const { return bytes_.at(name); }
  [[nodiscard]] const Surface& picture(const std::string& name) const { return pictures_.at(name); }
  // The data map's 32-bit value at a pixel.
  [[nodiscard]] uint32_t at(const std::string& name, int x, int y) const { return picture(name).at(x, y); }

 private:
  Skin() {
    // Mounted from memory under the name the player gives it, so its files
    // are found as "data/<name>".
    const std::vector<std::byte> archive = readDiskFile(LARKSPIN_SKIN_PAK);
    PakFormat pak;
    VirtualFileSystem files;
    files.registerFormat(pak);
    EXPECT_TRUE(files.mountByExtension("data.pak", archive));
    for (const char* name : {"font_blk.afn"}) bytes_[name] = files.readWholeFile(std::string("data/") + name).value();
    for (const SkinFile& file : kPictures) {
      bytes_[file.name] = files.readWholeFile(std::string("data/") + file.name).value();
      Surface surface;
      (void)surface.loadTga(bytes_[file.name], file.premultiply);
      pictures_.emplace(file.name, std::move(surface));
    }
    files.unmountAll();
  }

  std::map<std::string, std::vector<std::byte>> bytes_;
  std::map<std::string, Surface> pictures_;
};

[[nodiscard]] inline uint32_t le32(const std::vector<std::byte>& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes.at(offset + i)) << (8 * i);
  return value;
}

[[nodiscard]] inline uint32_t alphaOf(uint32_t pixel) { return pixel >> 24; }

}  // namespace larkspin::skintest
