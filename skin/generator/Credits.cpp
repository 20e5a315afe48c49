/*
 * Sets a marked-up text file as a picture of exactly the credits size. readSource turns each line
 * into a kind and its text, and layOut walks these lines, wrapping and centring them. makeCredits
 * runs layOut three times: twice to measure, then once to draw with the gaps stretched to use the
 * spare height. Measuring relies on the font currently set on the context, so useStyle has to come
 * before wrap and drawLine.
 */
#include "Credits.h"

#include "Layout.h"
#include "Palette.h"
#include "Shapes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace larkspin::skin {

namespace {

enum class Kind { Title, Heading, Body, Strong, Floret, Gap };

struct Line {
  Kind kind = Kind::Body;
  std::string text;
};

constexpr double kMargin = 16;
constexpr double kTop = 24;

std::vector<Line> readSource(const std::filesystem::path& source) {
  std::ifstream file(source);
  if (!file) throw std::runtime_error("cannot read " + source.string());
  std::vector<Line> lines;
  std::string text;
  while (std::getline(file, text)) {
    // Lines starting with "# " are notes and are dropped. A heading's "## " doesn't match, as its
    // second character isn't a space.
    if (text.starts_with("# ")) continue;
    // Only a truly empty line makes a gap. A line of spaces becomes body text, wraps to no words
    // and takes no height.
    if (text.empty()) lines.push_back({Kind::Gap, ""});
    else if (text.starts_with("= ")) lines.push_back({Kind::Title, text.substr(2)});
    else if (text.starts_with("## ")) lines.push_back({Kind::Heading, text.substr(3)});
    else if (text.starts_with("* ")) lines.push_back({Kind::Strong, text.substr(2)});
    else if (text == "-") lines.push_back({Kind::Floret, ""});
    else lines.push_back({Kind::Body, text});
  }
  return lines;
}

void useStyle(cairo_t* context, const Fonts& fonts, Kind kind) {
  switch (kind) {
    case Kind::Title: fonts.bold.use(context, 22); break;
    case Kind::Heading: fonts.bold.use(context, 11); break;
    case Kind::Strong: fonts.bold.use(context, 10.5); break;
    default: fonts.sans.use(context, 10.5); break;
  }
}

double spacingOf(Kind kind) { return kind == Kind::Title ? 3.0 : (kind == Kind::Heading ? 1.6 : 0.0); }

// The height each kind takes: per wrapped line for text, and per item, before scaling, for gaps
// and florets.
double advanceOf(Kind kind) {
  switch (kind) {
    case Kind::Title: return 30;
    case Kind::Heading: return 19;
    case Kind::Floret: return 24;
    case Kind::Gap: return 9;
    default: return 14;
  }
}

std::string upper(std::string text) {
  // Taking unsigned char matters: toupper is undefined for the negative values a plain char can
  // hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Breaks a paragraph into lines that fit between the margins.
std::vector<std::string> wrap(cairo_t* context, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    const std::string longer = line.empty() ? word : line + " " + word;
    // A word too wide for the margins still gets a line of its own, because an empty line takes
    // any word.
    if (!line.empty() && textWidth(context, longer.c_str()) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Colour colourOf(Kind kind) {
  switch (kind) {
    case Kind::Title: return palette::kCream;
    case Kind::Heading: return palette::kBrass;
    case Kind::Strong: return palette::kCream;
    default: return palette::kLavender;
  }
}

void drawLine(cairo_t* context, Kind kind, const std::string& text, double baseline) {
  const double spacing = spacingOf(kind);
  const double width = spacedWidth(context, text.c_str(), spacing);
  pathSpaced(context, (kCreditsWidth - width) / 2, baseline, text.c_str(), spacing);
  cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(context, 3.0);
  setColour(context, rgb(0x07050f), 0.85);
  // The dark stroke is 3 wide and centred on the letter edges, so the fill that follows covers its
  // inner half and leaves 1.5 outside. The path must be preserved for that fill.
  cairo_stroke_preserve(context);
  setColour(context, colourOf(kind));
  cairo_fill(context);
}

void drawFloret(cairo_t* context, double centreY) {
  const double cx = kCreditsWidth / 2.0;
  for (int i = -2; i <= 2; ++i) {
    // The offsets -2 to 2 pick bands 1 to 5.
    const Colour colour = palette::kBands[static_cast<size_t>(i + 3)];
    const double x = cx + i * 12;
    const double r = i == 0 ? 3.2 : 2.2;
    circlePath(context, {x, centreY, r + 1.2});
    setColour(context, rgb(0x07050f), 0.8);
    cairo_fill(context);
    circlePath(context, {x, centreY, r});
    setColour(context, colour);
    cairo_fill(context);
  }
}

// Lays the lines out; with `context` drawing, without it only measuring.
double layOut(cairo_t* context, const Fonts& fonts, const std::vector<Line>& lines, double gapScale, bool draw) {
  // y is the last baseline, and each text line advances it before drawing: a title on the first
  // line sits at 24 + 30 = 54. gapScale stretches gaps and florets only, never the text.
  double y = kTop;
  for (const Line& line : lines) {
    if (line.kind == Kind::Gap) {
      y += advanceOf(Kind::Gap) * gapScale;
      continue;
    }
    if (line.kind == Kind::Floret) {
      const double half = advanceOf(Kind::Floret) * gapScale / 2;
      if (draw) drawFloret(context, y + half - 4);
      y += 2 * half;
      continue;
    }
    useStyle(context, fonts, line.kind);
    const std::string text = line.kind == Kind::Heading || line.kind == Kind::Title ? upper(line.text) : line.text;
    for (const std::string& part : wrap(context, text, kCreditsWidth - 2 * kMargin)) {
      y += advanceOf(line.kind);
      if (draw) drawLine(context, line.kind, part, y);
    }
  }
  return y;
}

}  // namespace

Image makeCredits(const Fonts& fonts, const std::filesystem::path& source) {
  const std::vector<Line> lines = readSource(source);
  SurfacePtr surface = makeSurface(kCreditsWidth, kCreditsHeight);
  ContextPtr context = makeContext(surface.get());
  // Spread the gaps so the text fills the picture without running past it.
  const double natural = layOut(context.get(), fonts, lines, 1.0, false);
  // Height grows linearly with the scale, so the difference between scales 2 and 1 is the total
  // gap height at scale 1.
  const double gaps = layOut(context.get(), fonts, lines, 2.0, false) - natural;
  const double room = kCreditsHeight - 30 - natural;
  if (room < 0) throw std::runtime_error("the credits are longer than the picture");
  // Spare room is shared among the gaps: 50 of room over 100 of gaps gives a scale of 1.5. The cap
  // of 4 stops a short text from being pulled apart, and the floor of 1 avoids dividing by zero
  // when there are no gaps.
  const double gapScale = std::min(4.0, 1.0 + room / std::max(1.0, gaps));
  layOut(context.get(), fonts, lines, gapScale, true);
  return imageFromSurface(surface.get());
}

}  // namespace larkspin::skin
