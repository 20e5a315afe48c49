/*
 * Turns a decoded picture into sentences about what is wrong with it for one place in the skin.
 * checkPicture tests the size first and stops there if it is wrong; otherwise the alpha, band and
 * orientation helpers each return one problem or an empty string, and the non-empty ones get the
 * file's name in front. The helpers keep no state and return text that starts with a verb, so that
 * the name completes the sentence.
 */
#include "skin/PictureChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace larkspin::kit {

namespace {

// Rounds to the nearest whole percent for the message, so 0.847 reads "85%"; the decision is made
// earlier on the unrounded shares.
[[nodiscard]] std::string percent(double share) { return std::to_string(std::lround(share * 100.0)) + "%"; }

[[nodiscard]] std::string sizeText(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Returns a clause that alphaProblem places after a semicolon. A Scene slot splits on its name
// because the cover's alpha also shapes the window.
[[nodiscard]] std::string whatAlphaDoes(const SkinSlot& slot) {
  switch (slot.kind) {
    case SlotKind::Scene:
      return slot.name == kCoverName ? "the window takes its shape from it" : "the window shows it with its alpha";
    case SlotKind::Button: return "the button is clicked only where it is not transparent";
    case SlotKind::FontSheet: return "the letters are drawn with it";
    default: return "the player draws it with its alpha";
  }
}

[[nodiscard]] std::string alphaProblem(const SkinSlot& slot, const Picture& picture) {
  // A data map's alpha is not looked at; bandProblem handles that kind, so at most one of the two
  // reports.
  if (slot.kind == SlotKind::DataMap) return {};
  if (!picture.hasAlpha) {
    return "has no alpha channel; " + whatAlphaDoes(slot) + " (save it with transparency: RGBA, or a 32-bit TGA)";
  }
  const bool allClear =
      std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t pixel) { return alphaOf(pixel) == 0; });
  return allClear ? "is transparent everywhere: nothing of it would show" : std::string();
}

[[nodiscard]] std::string bandProblem(const SkinSlot& slot, const Picture& picture) {
  if (slot.kind != SlotKind::DataMap) return {};
  // The field can hold 0 to 15, so 9 to 15 are refused: red 0x90 is band 9, while 0x8F is band 8
  // and passes.
  const auto outOfRange = [](uint32_t pixel) { return bandOf(pixel) > kBandCount; };
  const auto count = std::count_if(picture.pixels.begin(), picture.pixels.end(), outOfRange);
  if (count == 0) return {};
  // The count is not zero here, so the search finds a pixel and the index is valid. At width 512,
  // index 1300 is x 276, y 2.
  const auto first = static_cast<size_t>(std::find_if(picture.pixels.begin(), picture.pixels.end(), outOfRange) -
                                         picture.pixels.begin());
  const uint32_t pixel = picture.pixels[first];
  char red[8];
  std::snprintf(red, sizeof red, "0x%02X", static_cast<unsigned>(redOf(pixel)));
  return "has " + std::to_string(count) + " pixel" + (count == 1 ? "" : "s") + " with a band above 8 (the first at x " +
         std::to_string(first % static_cast<size_t>(picture.width)) + ", y " +
         std::to_string(first / static_cast<size_t>(picture.width)) + ": red " + red + " is band " +
         std::to_string(bandOf(pixel)) +
         "); the band is red's high four bits, 0 for none and 1 to 8 for the bands (larkspin-kit datamap makes "
         "data maps from pictures)";
}

[[nodiscard]] std::string turnedProblem(const Orientation& orientation, const std::string& measure) {
  return "is upside down: " + measure + ": " + percent(orientation.asStored) + " as stored, " +
         percent(orientation.turned) + " when turned top to bottom. Flip it vertically and save it again";
}

// The shipped picture of the place first: it settles every picture made
// from a shipped one. Then the player's geometry, for pictures of the
// maker's own.
[[nodiscard]] std::string orientationProblem(const SkinSlot& slot, const Picture& picture,
                                             const CheckReferences& references) {
  const bool dataMap = slot.kind == SlotKind::DataMap;
  const Mask mask = dataMap ? mappedMask(picture) : opaqueMask(picture);
  const std::string name(slot.name);
  // A slot with a free height accepts pictures taller or shorter than the shipped one; this
  // comparison is then skipped and the geometry below decides.
  if (const Picture* shipped = references.shipped;
      shipped != nullptr && shipped->width == picture.width && shipped->height == picture.height) {
    const Orientation o = dataMap ? compareOrientation(mask, mappedMask(*shipped), picture.width, Agreement::Overlap)
                                  : compareContent(picture, *shipped);
    if (looksUpsideDown(o)) {
      return turnedProblem(o, dataMap ? "match with the shipped " + name + "'s mapped pixels"
                                      : "likeness to the shipped " + name + " picture");
    }
  }
  // The cover may be opaque well beyond the buttons, so the measure is how much of their places it
  // covers.
  if (references.buttonPlaces != nullptr) {
    const Orientation o =
        compareOrientation(mask, *references.buttonPlaces, picture.width, Agreement::ShareOfReference);
    if (looksUpsideDown(o)) return turnedProblem(o, "share of the skin buttons' places (fixed by the player) on it");
  }
  // The picture may fill just part of the cover, so the measure is how much of the picture falls
  // inside the shape.
  if (references.coverShape != nullptr) {
    const Orientation o = compareOrientation(mask, *references.coverShape, picture.width, Agreement::ShareOfPicture);
    if (looksUpsideDown(o)) {
      return turnedProblem(
          o, dataMap ? "share of its mapped pixels inside the cover's shape" : "share of it inside the cover's shape");
    }
  }
  return {};
}

}  // namespace

std::string slotSizeProblem(const SkinSlot& slot, int32_t width, int32_t height) {
  const bool widthFits = width == slot.width;
  // A slot height of 0 leaves the height free: with a slot width of 256, 256 x 40 passes and 250 x
  // 40 does not.
  const bool heightFits = slot.height == 0 || height == slot.height;
  if (widthFits && heightFits) return {};
  const std::string wanted = slot.height == 0 ? std::to_string(slot.width) + " pixels wide (any height)"
                                              : sizeText(slot.width, slot.height) + " pixels";
  return "is " + sizeText(width, height) + " pixels; its place in the skin needs " + wanted;
}

std::vector<std::string> checkPicture(const SkinSlot& slot, const std::string& file, const Picture& picture,
                                      const CheckReferences& references) {
  std::vector<std::string> problems;
  const std::string size = slotSizeProblem(slot, picture.width, picture.height);
  if (!size.empty()) return {file + " " + size};
  for (const std::string& problem :
       {alphaProblem(slot, picture), bandProblem(slot, picture), orientationProblem(slot, picture, references)}) {
    if (!problem.empty()) problems.push_back(file + " " + problem);
  }
  return problems;
}

}  // namespace larkspin::kit
