// The files of a skin as the player loads them: each picture's name, the
// size its place needs, and what kind of picture it is. Button places are
// where the player puts each button on the window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace larkspin::kit {

enum class SlotKind {
  Scene,      // a 430 x 248 picture of the window: its alpha is shown
  DataMap,    // a data map: bytes, not colours; alpha unused
  FontSheet,  // the ticker font's glyphs, drawn with their own alpha
  Button,     // two pictures stacked: lit above, pressed below
  Knob,       // a slider's knob
  Credits,    // the credits; 254 wide, as tall as the text
};

struct SkinSlot {
  std::string_view name;  // the file name without ".tga"
  int32_t width = 0;
  int32_t height = 0;  // 0: any height (the credits)
  SlotKind kind = SlotKind::Scene;
  int32_t left = 0;  // a button's place on the window
  int32_t top = 0;
};

// The 22 pictures in the player's load order.
[[nodiscard]] std::span<const SkinSlot> skinSlots();
// The slot of a name without extension, or null.
[[nodiscard]] const SkinSlot* findSlot(std::string_view name);

inline constexpr std::string_view kGlyphTableFile = "font_blk.afn";
inline constexpr std::string_view kFontSheetName = "font_blk";
inline constexpr std::string_view kCoverName = "cover";
inline constexpr std::string_view kCreditsName = "credits";
inline constexpr std::string_view kDiskIniFile = "disk.ini";

}  // namespace larkspin::kit
