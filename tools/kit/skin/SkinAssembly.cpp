/*
 * Merges a shipped skin archive with a maker's folder of replacements into one new set of files
 * and packs it. skinFilesOf unpacks the shipped files, readSkinFolder collects the maker's
 * pictures, glyph table and settings, assembleSkin merges the two and packSkin builds the archive.
 * The merge checks the pictures before it replaces a file, then repaints the font sheet and
 * renders the credits from it. Problems gather as lines in a vector the caller owns, and one line
 * already in it stops the merge.
 */
#include "skin/SkinAssembly.h"

#include "skin/CreditsPicture.h"
#include "skin/PictureChecks.h"
#include "skin/PictureFiles.h"
#include "RegularFile.h"
#include "gfx/BitmapFont.h"
#include "gfx/TgaWriter.h"
#include "vfs/PakDirectory.h"
#include "vfs/PakFormat.h"
#include "vfs/VirtualFileSystem.h"

#include <algorithm>

namespace larkspin::kit {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kButtonHalves = 2;
// Codes below 32 are control characters, so checkGlyphTable starts at the space.
constexpr int32_t kGlyphCodesFrom = 32;
constexpr size_t kMaxSettingsBytes = 1024 * 1024;

[[nodiscard]] std::string tgaName(const SkinSlot& slot) { return std::string(slot.name) + ".tga"; }

// Folds only ASCII A to Z, without the locale, and leaves other bytes, such as those of UTF-8
// names, as they are. "COVER.PNG" becomes "cover.png", which lets readSkinFolder match names in
// either case.
[[nodiscard]] std::string lowered(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

[[nodiscard]] std::string slotNames() {
  std::string names;
  for (const SkinSlot& slot : skinSlots()) names += (names.empty() ? "" : ", ") + std::string(slot.name);
  return names;
}

// The pictures of a file set, decoded; the shipped files are known good.
using PictureSet = std::map<std::string_view, Picture>;

// The keys are views of names in the static slot table, so they stay valid after this returns. A
// slot whose file is absent or does not decode gets no entry; checkPictures fetches the shipped
// cover with at(), which throws without one, so the shipped set must hold a readable cover.
[[nodiscard]] PictureSet decodePictures(const SkinFileSet& files) {
  PictureSet pictures;
  for (const SkinSlot& slot : skinSlots()) {
    std::string ignored;
    const auto file = files.find(tgaName(slot));
    if (file == files.end()) continue;
    if (std::optional<Picture> picture = decodeTga(file->second, ignored)) pictures[slot.name] = std::move(*picture);
  }
  return pictures;
}

// Each button's lit picture (its upper half), opaque pixels, at its place.
[[nodiscard]] Mask buttonPlaces(const PictureSet& pictures, int32_t width, int32_t height) {
  Mask mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (const SkinSlot& slot : skinSlots()) {
    const auto found = pictures.find(slot.name);
    if (slot.kind != SlotKind::Button || found == pictures.end()) continue;
    const Picture& button = found->second;
    // Only the upper half counts: b_play is 58 x 116 at (121, 181), so its rows 0 to 57 can mark
    // window rows 181 to 238.
    for (int32_t y = 0; y < button.height / kButtonHalves; ++y) {
      for (int32_t x = 0; x < button.width; ++x) {
        const int32_t mx = slot.left + x;
        const int32_t my = slot.top + y;
        if (mx < width && my < height && alphaOf(button.at(x, y)) >= 128) {
          // The mask is stored row by row: in a 430 wide window, b_play's pixel (0, 0) lands at
          // 181 * 430 + 121 = 77951.
          mask[static_cast<size_t>(my) * static_cast<size_t>(width) + static_cast<size_t>(mx)] = 1;
        }
      }
    }
  }
  return mask;
}

// Each glyph of the printable codes inside the sheet.
void checkGlyphTable(std::span<const std::byte> table, const Picture& sheet, std::vector<std::string>& problems) {
  BitmapFont font;
  if (!font.loadGlyphTable(table)) {
    problems.push_back(std::string(kGlyphTableFile) + " is " + std::to_string(table.size()) +
                       " bytes; a glyph table is " + std::to_string(kGlyphTableSize));
    return;
  }
  for (int32_t code = kGlyphCodesFrom; code < static_cast<int32_t>(kGlyphCount); ++code) {
    const GlyphRect& glyph = font.glyph(static_cast<char>(code));
    // The sums are taken in 64 bits so that a huge offset in a maker's table cannot overflow and
    // seem to fit. A glyph may touch the edge: on a 512 wide sheet, x 500 with width 12 ends at
    // 512 and passes, width 13 does not.
    const bool inside = glyph.x >= 0 && glyph.y >= 0 && glyph.width >= 0 && glyph.height >= 0 &&
                        int64_t{glyph.x} + glyph.width <= sheet.width &&
                        int64_t{glyph.y} + glyph.height <= sheet.height;
    if (inside) continue;
    problems.push_back(std::string(kGlyphTableFile) + ": the glyph of code " + std::to_string(code) + " (x " +
                       std::to_string(glyph.x) + ", y " + std::to_string(glyph.y) + ", " + std::to_string(glyph.width) +
                       " x " + std::to_string(glyph.height) + ") lies outside the " + std::to_string(sheet.width) +
                       " x " + std::to_string(sheet.height) + " font sheet");
    // The first glyph outside ends the check, so a table of the wrong layout does not add a line
    // per code.
    return;
  }
}

// The picture comes by value because a data map is altered before encoding; the caller's copy
// keeps its alpha.
[[nodiscard]] std::vector<std::byte> tgaBytes(SlotKind kind, Picture picture) {
  // A data map's alpha byte is unused; the player's files keep it 0.
  if (kind == SlotKind::DataMap) {
    for (uint32_t& pixel : picture.pixels) pixel &= 0x00FFFFFFu;
  }
  return encodeTga(picture.width, picture.height, picture.pixels);
}

// Holds one merge: shipped_ stays as decoded for reference, while files_ starts as a copy of the
// shipped bytes and is overwritten entry by entry. The maker, settings and problems are references
// and must outlive the object. run() moves files_ out, so an object serves for one call.
class Assembly {
 public:
  Assembly(const SkinFileSet& shipped, const SkinFolder& maker, const DiskSettings& settings,
           std::vector<std::string>& problems)
      : shipped_(decodePictures(shipped)), maker_(maker), settings_(settings), problems_(problems), files_(shipped) {}

  [[nodiscard]] std::optional<SkinFileSet> run() {
    PictureSet chosen = shipped_;
    for (const MakerPicture& picture : maker_.pictures) chosen[picture.slot->name] = picture.picture;
    checkPictures(chosen);
    const std::vector<std::byte> glyphTable = maker_.glyphTable.value_or(files_[std::string(kGlyphTableFile)]);
    checkGlyphTable(glyphTable, chosen[kFontSheetName], problems_);
    // Stops before a shipped file is replaced. problems_ is the caller's list, so lines added to
    // it before this call, such as those of readSkinFolder, stop the merge too.
    if (!problems_.empty()) return std::nullopt;
    for (const MakerPicture& picture : maker_.pictures) {
      files_[tgaName(*picture.slot)] = tgaBytes(picture.slot->kind, picture.picture);
    }
    if (maker_.glyphTable) files_[std::string(kGlyphTableFile)] = *maker_.glyphTable;
    // The order matters: repaintTicker overwrites the font sheet the loop above may have stored
    // and updates chosen, from which setCredits then draws its text in the new colours.
    repaintTicker(chosen);
    setCredits(chosen, glyphTable);
    // Without a title or web address no disk.ini is written, so a set from skinFilesOf stays
    // without one.
    if (settings_.title || settings_.web) {
      const std::string ini = playerDiskIni(settings_);
      const auto* begin = reinterpret_cast<const std::byte*>(ini.data());
      files_[std::string(kDiskIniFile)] = std::vector<std::byte>(begin, begin + ini.size());
    }
    if (!problems_.empty()) return std::nullopt;
    return std::move(files_);
  }

 private:
  void checkPictures(const PictureSet& chosen) {
    const Picture& cover = chosen.at(kCoverName);
    // The button places come from the chosen set, so a maker's cover is held against the maker's
    // own buttons where the folder has them.
    const Mask places = buttonPlaces(chosen, cover.width, cover.height);
    // The cover is checked first; the others are held against the one the
    // disk will have, or the shipped one when the maker's was refused.
    const Mask* coverShape = nullptr;
    Mask makerCover;
    for (const MakerPicture& picture : maker_.pictures) {
      if (picture.slot->name != kCoverName) continue;
      const auto problems = check(picture, {&shipped_.at(kCoverName), &places, nullptr});
      if (problems.empty()) makerCover = opaqueMask(picture.picture);
    }
    const Mask shippedCover = opaqueMask(shipped_.at(kCoverName));
    coverShape = makerCover.empty() ? &shippedCover : &makerCover;
    for (const MakerPicture& picture : maker_.pictures) {
      if (picture.slot->name == kCoverName) continue;
      // Only scenes and data maps get the cover's shape to compare with; buttons, knobs, the font
      // sheet and the credits get their shipped counterpart alone.
      const bool onWindow = picture.slot->kind == SlotKind::Scene || picture.slot->kind == SlotKind::DataMap;
      (void)check(picture, {&shipped_.at(picture.slot->name), nullptr, onWindow ? coverShape : nullptr});
    }
  }

  // Adds what checkPicture found to the shared list and also returns it, so that checkPictures can
  // tell whether the cover passed.
  std::vector<std::string> check(const MakerPicture& picture, const CheckReferences& references) {
    std::vector<std::string> found = checkPicture(*picture.slot, picture.file, picture.picture, references);
    problems_.insert(problems_.end(), found.begin(), found.end());
    return found;
  }

  void repaintTicker(PictureSet& chosen) {
    if (!settings_.ticker.letters && !settings_.ticker.outline) return;
    Picture& sheet = chosen[kFontSheetName];
    sheet = repaintedSheet(sheet, settings_.ticker);
    files_[std::string(kFontSheetName) + ".tga"] = tgaBytes(SlotKind::FontSheet, sheet);
  }

  void setCredits(const PictureSet& chosen, std::span<const std::byte> glyphTable) {
    if (!settings_.credits) return;
    const bool ownPicture = std::any_of(maker_.pictures.begin(), maker_.pictures.end(),
                                        [](const MakerPicture& picture) { return picture.slot->name == kCreditsName; });
    if (ownPicture) {
      problems_.push_back("disk.ini has a [credits] text and the folder a credits picture: keep one of the two");
      return;
    }
    std::string problem;
    const std::optional<Picture> credits =
        renderCredits(*settings_.credits, chosen.at(kFontSheetName), glyphTable, problem);
    if (!credits) {
      problems_.push_back(problem);
      return;
    }
    files_[std::string(kCreditsName) + ".tga"] = tgaBytes(SlotKind::Credits, *credits);
  }

  const PictureSet shipped_;
  const SkinFolder& maker_;
  const DiskSettings& settings_;
  std::vector<std::string>& problems_;
  SkinFileSet files_;
};

}  // namespace

std::optional<SkinFileSet> skinFilesOf(std::span<const std::byte> archive, std::string& problem) {
  PakFormat pak([](std::string_view, std::string_view) {});
  VirtualFileSystem files;
  files.registerFormat(pak);
  if (!files.mountByExtension("data.pak", archive)) {
    problem = "not a PAK archive";
    return std::nullopt;
  }
  SkinFileSet set;
  std::vector<std::string> names{std::string(kGlyphTableFile)};
  for (const SkinSlot& slot : skinSlots()) names.push_back(tgaName(slot));
  for (const std::string& name : names) {
    if (files.locate("data/" + name, FoundInArchive) == 0) {
      problem = "the skin archive has no " + name;
      // Leaves the loop rather than the function, so that unmountAll still runs.
      break;
    }
    std::optional<std::vector<std::byte>> bytes = files.readWholeFile("data/" + name);
    if (!bytes) {
      problem = "the skin archive's " + name + " cannot be read";
      break;
    }
    set[name] = std::move(*bytes);
  }
  files.unmountAll();
  // The names are distinct, so a full set has as many entries as names, 23; a stop at the third
  // name leaves 2 and returns nothing.
  if (set.size() != names.size()) return std::nullopt;
  return set;
}

SkinFolder readSkinFolder(const fs::path& folder, std::vector<std::string>& problems) {
  SkinFolder skin;
  std::error_code error;
  std::vector<fs::path> paths;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error)) paths.push_back(it->path());
  }
  if (error) {
    problems.push_back(folder.string() + ": " + error.message());
    return skin;
  }
  // Directory order is unspecified; sorting keeps the order of the problems, and which of two
  // duplicates counts as the first, the same from run to run.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string file = path.filename().string();
    const std::string name = lowered(file);
    const std::string stem = lowered(path.stem().string());
    const std::string extension = lowered(path.extension().string());
    if (name.starts_with('.')) continue;
    if (name == kDiskIniFile || name == kGlyphTableFile) {
      // A glyph table's size is fixed, a disk.ini is a few lines: a file
      // far larger is refused without reading it whole.
      std::string unread;
      // One byte past the limit is allowed for, so a file of exactly 1048576 bytes passes and a
      // larger one shows itself by its size.
      std::optional<std::vector<std::byte>> bytes = readRegularFile(path, kMaxSettingsBytes + 1, Links::Follow, unread);
      if (!bytes) {
        problems.push_back(file + " cannot be read");
      } else if (bytes->size() > kMaxSettingsBytes) {
        problems.push_back(file + " is larger than " + std::to_string(kMaxSettingsBytes >> 20) + " MiB");
      } else if (name == kGlyphTableFile) {
        skin.glyphTable = std::move(bytes);
      } else {
        skin.ini = parseDiskIni({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
      }
      continue;
    }
    if (extension != ".png" && extension != ".tga") {
      skin.passedOver.push_back(file);
      continue;
    }
    const SkinSlot* slot = findSlot(stem);
    if (slot == nullptr) {
      problems.push_back(file + " is named like no picture of the skin (" + slotNames() + ")");
      continue;
    }
    // Slots are compared by address, which works because findSlot returns pointers into one table.
    const auto same = std::find_if(skin.pictures.begin(), skin.pictures.end(),
                                   [&](const MakerPicture& picture) { return picture.slot == slot; });
    if (same != skin.pictures.end()) {
      problems.push_back(file + " and " + same->file + " are both the " + std::string(slot->name) +
                         " picture: keep one");
      continue;
    }
    // The size its place needs is checked from the header, before the
    // picture is decoded.
    const SizeCheck fitsPlace = [slot](int32_t width, int32_t height) {
      return slotSizeProblem(*slot, width, height);
    };
    std::string problem;
    std::optional<Picture> picture = readPicture(path, problem, fitsPlace);
    if (!picture) {
      problems.push_back(pictureProblem(file, problem));
      continue;
    }
    skin.pictures.push_back({slot, file, std::move(*picture)});
  }
  return skin;
}

std::optional<SkinFileSet> assembleSkin(const SkinFileSet& shipped, const SkinFolder& maker,
                                        const DiskSettings& settings, std::vector<std::string>& problems) {
  return Assembly(shipped, maker, settings, problems).run();
}

std::optional<std::vector<std::byte>> packSkin(const SkinFileSet& files, std::string& problem) {
  std::vector<PakSourceFile> sources;
  // A map walks its keys in sorted order, so equal sets hand buildPakArchive their files in the
  // same sequence.
  for (const auto& [name, bytes] : files) sources.push_back({name, bytes});
  std::vector<std::byte> archive;
  if (!buildPakArchive(sources, archive, problem)) return std::nullopt;
  return archive;
}

}  // namespace larkspin::kit
