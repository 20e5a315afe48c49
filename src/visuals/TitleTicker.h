// The title ticker: the current track's title scrolling right to left along
// one of eight wave shapes between two soft edges (x 41..189), with a fade
// between titles, a 200-frame stand after each change, and a fade of the
// whole line every 601 frames when the wave shape changes.
//
// Threads and lifetime: the application owns one instance for the whole run.
// setTitle and updateTicker run on the user-interface thread (the end of a
// track is handed to that thread before it reaches setTitle). Counts are
// frames of 10 ms.
#pragma once

#include "gfx/BitmapFont.h"
#include "visuals/FixedText.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace larkspin {

enum class TitleState : int32_t { Idle = 0, FadingOut = 1, FadingIn = 2, Shown = 3 };

class TitleTicker {
 public:
  // A title holds 255 bytes of the font's code page; the line 280.
  static constexpr size_t kTitleBytes = 255;
  static constexpr size_t kLineBytes = 280;

  TitleTicker() = default;
  TitleTicker(const TitleTicker&) = delete;
  TitleTicker& operator=(const TitleTicker&) = delete;

  // Hands over a new title (UTF-8, converted to the font's code page and cut
  // to 255 bytes) and starts the fade-out of the shown one from the current
  // alpha. The latest title wins.
  void setTitle(std::string_view title);

  // One frame: advances the clocks, the style cycle and the title fade,
  // rebuilds the line, scrolls it and draws the glyphs that fall between the
  // edges into the frame (frameWidth x frameHeight pixels, the cover's size)
  // with font.drawGlyph. The font's table decides every advance (glyph width
  // - 7); a font needs no sheet for the layout to run.
  // With `record`, the glyph blends are appended to it instead of drawn.
  void updateTicker(const BitmapFont& font, bool playlistEmpty, std::span<uint32_t> frame, int32_t frameWidth,
                    int32_t frameHeight, BlitList* record = nullptr);

  // Frames left before the line may scroll; the main window's creation sets
  // it to 200.
  void setTickerHoldFrames(int32_t frames) { tickerHoldFrames_ = frames; }
  [[nodiscard]] int32_t tickerHoldFrames() const { return tickerHoldFrames_; }

  [[nodiscard]] std::string_view pendingTitle() const { return pendingTitle_.view(); }
  [[nodiscard]] std::string_view currentTitle() const { return currentTitle_.view(); }
  // The line of the last frame, fill included.
  [[nodiscard]] std::string_view tickerText() const { return tickerText_.view(); }
  [[nodiscard]] TitleState titleState() const { return titleState_; }
  [[nodiscard]] int32_t titleAlpha() const { return titleAlpha_; }
  // The alpha the last frame drew its line with (0..256).
  [[nodiscard]] int32_t lineAlpha() const { return lineAlpha_; }
  [[nodiscard]] int32_t waveClock() const { return waveClock_; }
  [[nodiscard]] int32_t waveStyle() const { return waveStyle_; }
  [[nodiscard]] int32_t styleFrame() const { return styleFrame_; }
  // In half pixels; -20 while the line stands.
  [[nodiscard]] int32_t scrollPos() const { return scrollPos_; }

 private:
  [[nodiscard]] int32_t advanceStyle();
  void advanceTitle();
  [[nodiscard]] int64_t buildLine(const BitmapFont& font, bool playlistEmpty);
  void scroll(int64_t lineWidth);
  void drawLine(const BitmapFont& font, std::span<uint32_t> frame, int32_t frameWidth, int32_t frameHeight,
                BlitList* record) const;

  FixedText<kTitleBytes> pendingTitle_;
  FixedText<kTitleBytes> currentTitle_;
  FixedText<kLineBytes> tickerText_;
  TitleState titleState_ = TitleState::Idle;
  int32_t titleAlpha_ = 256;
  int32_t lineAlpha_ = 0;
  int32_t tickerHoldFrames_ = 0;
  int32_t waveClock_ = 0;
  int32_t waveStyle_ = 0;
  int32_t styleFrame_ = 0;
  int32_t scrollPos_ = 0;
};

}  // namespace larkspin
