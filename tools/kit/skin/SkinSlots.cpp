/*
 * Keeps the one constant table of skin pictures, whose entries callers can hold by pointer for the
 * whole run and compare by address to tell pictures apart.
 */
#include "skin/SkinSlots.h"

#include <algorithm>
#include <array>

namespace larkspin::kit {

namespace {

constexpr int32_t kSceneWidth = 430;
constexpr int32_t kSceneHeight = 248;

// The array size must match the rows: with a row too few, the last slot would compile with an
// empty name. A button's height covers both stacked pictures, so b_play's 116 shows as 58 rows
// from top 181. Rows without a place leave left and top at 0.
constexpr std::array<SkinSlot, 22> kSlots = {{
    {"font_blk", 512, 168, SlotKind::FontSheet},
    {"cover", kSceneWidth, kSceneHeight, SlotKind::Scene},
    {"coverover", kSceneWidth, kSceneHeight, SlotKind::Scene},
    {"coverdata", kSceneWidth, kSceneHeight, SlotKind::DataMap},
    {"prelogo", kSceneWidth, kSceneHeight, SlotKind::Scene},
    {"postcover", kSceneWidth, kSceneHeight, SlotKind::Scene},
    {"postcoverover", kSceneWidth, kSceneHeight, SlotKind::Scene},
    {"postcoverdata", kSceneWidth, kSceneHeight, SlotKind::DataMap},
    {"b_play", 58, 116, SlotKind::Button, 121, 181},
    {"b_pause", 34, 68, SlotKind::Button, 163, 172},
    {"b_stop", 34, 68, SlotKind::Button, 183, 152},
    {"b_next", 34, 68, SlotKind::Button, 95, 178},
    {"b_prev", 34, 68, SlotKind::Button, 69, 178},
    {"b_slider", 117, 12, SlotKind::Button, 56, 171},
    {"b_volume", 68, 12, SlotKind::Button, 129, 132},
    {"b_min", 10, 36, SlotKind::Button, 119, 19},
    {"b_max", 10, 36, SlotKind::Button, 129, 19},
    {"b_close", 10, 36, SlotKind::Button, 139, 19},
    {"b_link", 74, 164, SlotKind::Button, 162, 44},
    {"slider", 16, 11, SlotKind::Knob},
    {"volume", 16, 11, SlotKind::Knob},
    {"credits", 254, 0, SlotKind::Credits},
}};

}  // namespace

std::span<const SkinSlot> skinSlots() { return kSlots; }

// The match is exact, case included, so readSkinFolder lowers a file's stem first.
const SkinSlot* findSlot(std::string_view name) {
  const auto found =
      std::find_if(kSlots.begin(), kSlots.end(), [&](const SkinSlot& slot) { return slot.name == name; });
  return found == kSlots.end() ? nullptr : &*found;
}

}  // namespace larkspin::kit
