// Where everything sits on the 430 x 248 window. The button rectangles,
// slider strips, knob travels, ticker band and credits panel are fixed by the
// player; the rest of the design is arranged around them.
#pragma once

#include <array>
#include <string_view>

namespace larkspin::skin {

inline constexpr int kSceneWidth = 430;
inline constexpr int kSceneHeight = 248;

struct Point {
  double x = 0;
  double y = 0;
};
struct Box {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};
struct Circle {
  double cx = 0;
  double cy = 0;
  double r = 0;
};

// How a part is drawn: at rest, lit (under the mouse, or by the music in
// the over pictures) or pressed.
enum class Look { Rest, Lit, Pressed };

enum class Control { Play, Pause, Stop, Next, Prev, PositionStrip, VolumeStrip, Minimise, Credits, Close, Link };

// One skin button: its file, id and the rectangle of one of its two pictures.
struct ButtonPlace {
  Control control;
  std::string_view file;
  int id;
  int x, y, width, height;
};

inline constexpr std::array<ButtonPlace, 11> kButtons{{
    {Control::Play, "b_play", 1, 121, 181, 58, 58},
    {Control::Pause, "b_pause", 3, 163, 172, 34, 34},
    {Control::Stop, "b_stop", 2, 183, 152, 34, 34},
    {Control::Next, "b_next", 4, 95, 178, 34, 34},
    {Control::Prev, "b_prev", 5, 69, 178, 34, 34},
    {Control::PositionStrip, "b_slider", 9, 56, 171, 117, 6},
    {Control::VolumeStrip, "b_volume", 10, 129, 132, 68, 6},
    {Control::Minimise, "b_min", 6, 119, 19, 10, 18},
    {Control::Credits, "b_max", 7, 129, 19, 10, 18},
    {Control::Close, "b_close", 8, 139, 19, 10, 18},
    {Control::Link, "b_link", 11, 162, 44, 74, 82},
}};

// The round buttons: each disc keeps clear of its neighbours' discs, so the
// opaque shapes never overlap although the rectangles do.
inline constexpr Circle kPlayDisc{150, 210, 26};
inline constexpr Circle kPauseDisc{184, 185, 12};
inline constexpr Circle kStopDisc{204, 166, 12};
inline constexpr Circle kNextDisc{112, 195, 12};
inline constexpr Circle kPrevDisc{86, 195, 12};
inline constexpr Circle kLinkBadge{199, 85, 36};

// The knobs (16 x 11) and where the player draws them.
inline constexpr int kKnobWidth = 16;
inline constexpr int kKnobHeight = 11;
inline constexpr int kPositionKnobY = 169;
inline constexpr int kPositionKnobMinX = 65;
inline constexpr int kPositionKnobMaxX = 140;
inline constexpr int kVolumeKnobY = 129;
inline constexpr int kVolumeKnobMinX = 130;
inline constexpr int kVolumeKnobMaxX = 180;

// The title ticker: glyph tops at 144 +- 5, glyphs 24 high, drawn for x in 41..189.
inline constexpr int kTickerTop = 144;
inline constexpr int kTickerLeft = 41;
inline constexpr int kTickerRight = 189;

// The closing scene's credits panel (the credits picture scrolls in it).
inline constexpr Box kCreditsPanel{160, 119, 254, 113};
inline constexpr int kCreditsWidth = 254;
inline constexpr int kCreditsHeight = 1150;

// The design: a record partly out of its sleeve, a control deck in front.
inline constexpr Circle kRecord{120, 100, 100};
inline constexpr double kLabelRadius = 25;
inline constexpr double kSpindleRadius = 2.6;
inline constexpr Box kSleeve{212, 20, 212, 216};
inline constexpr double kSleeveCorner = 7;
inline constexpr Box kDeck{24, 124, 204, 120};
inline constexpr double kDeckCorner = 20;
inline constexpr Box kDisplay{34, 141, 156, 29};   // the ticker's glass
inline constexpr Box kWindowPlate{114, 14, 40, 28};  // behind minimise / credits / close

// The eight tracks of the record are the eight bands: band 1 (bass) is the
// innermost track.
inline constexpr double kFirstTrackRadius = 33;
inline constexpr double kTrackPitch = 8;
inline constexpr double kTrackWidth = 6.5;

// Beat lamps on the deck, one per glow channel.
inline constexpr std::array<Point, 4> kBeatLamps{{{190, 226}, {199, 226}, {208, 226}, {217, 226}}};

}  // namespace larkspin::skin
