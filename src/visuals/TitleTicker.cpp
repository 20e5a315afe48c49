#include "visuals/TitleTicker.h"

#include "visuals/CodePage.h"
#include "visuals/WaveOffset.h"

namespace larkspin {
namespace {

constexpr std::string_view kSeparator = "          ";
constexpr std::string_view kNoTracks = "Tracks Not Found              ";
constexpr std::string_view kFill = " ";

constexpr int32_t kStyleFrames = 600;
constexpr int32_t kRampFrames = 30;
constexpr int32_t kTitleFadeStep = 32;
constexpr int32_t kTitleHoldFrames = 200;
constexpr int64_t kMinLineWidth = 150;
constexpr int32_t kAdvanceTrim = 7;
constexpr int32_t kHoldScrollPos = -20;
constexpr int64_t kLineStartX = 50;
constexpr int64_t kLeftEdge = 40;
constexpr int64_t kRightEdge = 190;
constexpr int64_t kFadeWidth = 16;
constexpr int32_t kLineY = 144;

[[nodiscard]] int64_t advanceOf(const BitmapFont& font, char code) {
  return static_cast<int64_t>(font.glyph(code).width) - kAdvanceTrim;
}

// The style ramp: in over the first 29 frames of a shape, out over its last 30.
[[nodiscard]] int32_t styleRamp(int32_t styleFrame) {
  if (styleFrame <= 0) return 0;
  if (styleFrame < kRampFrames) return styleFrame * kFullAlpha / kRampFrames;
  if (styleFrame <= kStyleFrames - kRampFrames) return kFullAlpha;
  return (kStyleFrames - styleFrame) * kFullAlpha / kRampFrames;
}

// The glyph alpha at x: the line alpha, faded over the 15 pixels inside
// each edge.
[[nodiscard]] int32_t edgeAlpha(int64_t x, int32_t lineAlpha) {
  if (x < kLeftEdge + kFadeWidth) return static_cast<int32_t>((x - kLeftEdge) * lineAlpha / kFadeWidth);
  if (x > kRightEdge - kFadeWidth) return static_cast<int32_t>((kRightEdge - x) * lineAlpha / kFadeWidth);
  return lineAlpha;
}

}  // namespace

void TitleTicker::setTitle(std::string_view title) {
  pendingTitle_.assignFrom([title](std::span<char> out) { return toCodePage(title, out); });
  titleState_ = TitleState::FadingOut;
}

void TitleTicker::updateTicker(const BitmapFont& font, bool playlistEmpty, std::span<uint32_t> frame,
                               int32_t frameWidth, int32_t frameHeight, BlitList* record) {
  waveClock_ += 1;
  const int32_t ramp = advanceStyle();
  lineAlpha_ = (ramp * titleAlpha_) >> 8;
  advanceTitle();
  if (tickerHoldFrames_ > 0) tickerHoldFrames_ -= 1;
  if (tickerHoldFrames_ < 0) tickerHoldFrames_ = 0;
  scroll(buildLine(font, playlistEmpty));
  drawLine(font, frame, frameWidth, frameHeight, record);
}

int32_t TitleTicker::advanceStyle() {
  styleFrame_ += 1;
  if (styleFrame_ > kStyleFrames) {
    waveStyle_ = (waveStyle_ + 1) & (kWaveStyleCount - 1);
    styleFrame_ = 0;
  }
  return styleRamp(styleFrame_);
}

void TitleTicker::advanceTitle() {
  switch (titleState_) {
    case TitleState::FadingOut:
      titleAlpha_ -= kTitleFadeStep;
      if (titleAlpha_ <= 0) {
        titleAlpha_ = 0;
        titleState_ = TitleState::FadingIn;
      }
      break;
    case TitleState::FadingIn:
      if (titleAlpha_ == 0) {
        tickerHoldFrames_ = kTitleHoldFrames;
        currentTitle_.clear();
        currentTitle_.append(pendingTitle_.view());
      }
      titleAlpha_ += kTitleFadeStep;
      if (titleAlpha_ >= kFullAlpha) {
        titleAlpha_ = kFullAlpha;
        titleState_ = TitleState::Shown;
      }
      break;
    case TitleState::Idle:
    case TitleState::Shown:
      break;
  }
}

// Rebuilds tickerText and returns its width W, the sum of the advances. The
// fill of spaces up to 150 pixels stops at the buffer's end too: a font whose
// space advances 0 or less (or whose glyphs advance backwards) could not end
// it otherwise.
int64_t TitleTicker::buildLine(const BitmapFont& font, bool playlistEmpty) {
  tickerText_.clear();
  if (playlistEmpty) {
    tickerText_.append(kNoTracks);
  } else {
    tickerText_.append(currentTitle_.view());
    tickerText_.append(kSeparator);
  }
  int64_t width = 0;
  for (char code : tickerText_.view()) width += advanceOf(font, code);
  while (width < kMinLineWidth && !tickerText_.full()) {
    tickerText_.append(kFill);
    width += advanceOf(font, kFill[0]);
  }
  return width;
}

// scrollPos counts up modulo 2W with the remainder taking the dividend's sign
// (C++ %), so a position of -20 counts up to 0 unchanged. A line of width 0
// or less has nothing to scroll through and stands at scrollPos 0.
void TitleTicker::scroll(int64_t lineWidth) {
  if (lineWidth > 0) {
    scrollPos_ = static_cast<int32_t>((static_cast<int64_t>(scrollPos_) + 1) % (2 * lineWidth));
  } else {
    scrollPos_ = 0;
  }
  if (tickerHoldFrames_ != 0) scrollPos_ = kHoldScrollPos;
}

// Two copies of the line, the second where the first ends, so the wrap of
// scrollPos to 0 continues the motion. Positions run in 64 bits so that no
// glyph table can overflow them; only glyphs inside the edges are drawn.
void TitleTicker::drawLine(const BitmapFont& font, std::span<uint32_t> frame, int32_t frameWidth,
                           int32_t frameHeight, BlitList* record) const {
  int64_t x = kLineStartX - scrollPos_ / 2;
  for (int copy = 0; copy < 2; ++copy) {
    for (char code : tickerText_.view()) {
      if (x > kLeftEdge && x < kRightEdge) {
        const auto glyphX = static_cast<int32_t>(x);
        const auto offset = static_cast<int32_t>(waveOffset(waveStyle_, glyphX, waveClock_));
        const int32_t y = kLineY + offset;
        if (record != nullptr) {
          record->push_back(font.glyphBlit(frame, frameWidth, frameHeight, glyphX, y, code, edgeAlpha(x, lineAlpha_)));
        } else {
          font.drawGlyph(frame, frameWidth, frameHeight, glyphX, y, code, edgeAlpha(x, lineAlpha_));
        }
      }
      x += advanceOf(font, code);
    }
  }
}

}  // namespace larkspin
