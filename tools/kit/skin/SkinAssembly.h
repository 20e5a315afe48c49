// A disk's skin, assembled without a compiler: the shipped skin, with the
// pictures of a maker's skin folder (PNG or TGA, each checked and turned
// into the TGA layout the player reads) in place of their shipped ones, the
// ticker repainted, the credits set from text, and the disk's title and
// web address in data/disk.ini.
#pragma once

#include "skin/DiskSettings.h"
#include "skin/Picture.h"
#include "skin/SkinSlots.h"
#include "app/DiskIni.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

// A skin's files by their name in the archive: "cover.tga", "font_blk.afn",
// "disk.ini".
using SkinFileSet = std::map<std::string, std::vector<std::byte>>;

// The 23 files of a skin archive (the 22 pictures and the glyph table).
// Nothing, with one line, when the archive is not one or lacks a file.
[[nodiscard]] std::optional<SkinFileSet> skinFilesOf(std::span<const std::byte> archive, std::string& problem);

struct MakerPicture {
  const SkinSlot* slot = nullptr;
  std::string file;  // its name in the folder, for messages
  Picture picture;
};

// What a skin folder holds. Files whose names are not the skin's are
// listed in `passedOver` (names starting with '.' are not even listed).
struct SkinFolder {
  std::vector<MakerPicture> pictures;
  std::optional<std::vector<std::byte>> glyphTable;
  DiskIni ini;
  std::vector<std::string> passedOver;
};

// Reads a folder (not its sub-folders). Each file that cannot be read, a
// picture named like none of the skin's (.png or .tga), and a place given
// twice (cover.png and cover.tga) adds one problem.
[[nodiscard]] SkinFolder readSkinFolder(const std::filesystem::path& folder, std::vector<std::string>& problems);

// `shipped` with the maker's files and settings applied; every problem
// found is listed (nothing is returned then).
[[nodiscard]] std::optional<SkinFileSet> assembleSkin(const SkinFileSet& shipped, const SkinFolder& maker,
                                                      const DiskSettings& settings, std::vector<std::string>& problems);

// The files as one PAK archive, in name order; nothing, with one line,
// when they do not fit the format.
[[nodiscard]] std::optional<std::vector<std::byte>> packSkin(const SkinFileSet& files, std::string& problem);

}  // namespace larkspin::kit
