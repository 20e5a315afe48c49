#include "disk/DiskTexts.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace larkspin::kit {

namespace {

constexpr size_t kMaxNameLength = 40;
constexpr std::string_view kDefaultName = "larkspin";

// A desktop entry's string value: its backslashes and line breaks escaped.
[[nodiscard]] std::string entryString(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  return escaped;
}

// The Latin letters of U+00C0..U+017F as the ASCII a reader would write for
// them (é → e, ß → ss, Œ → oe), in lower case; "" for the two signs among
// them (× and ÷).
constexpr std::array<std::string_view, 0x180 - 0xC0> kLatinLetters = {
    // U+00C0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
    // U+0100
    "a", "a", "a", "a", "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    "d", "d", "e", "e", "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g", "g", "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",
    "l", "l", "l", "n", "n", "n", "n", "n", "n", "n", "n", "n", "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    "s", "s", "t", "t", "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    "u", "u", "u", "u", "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s"};

// The character of UTF-8 `text` at `at` as lower-case ASCII letters and
// digits ("" for anything else: punctuation, other scripts, broken bytes),
// moving `at` past it.
[[nodiscard]] std::string_view asciiLetters(const std::string& text, size_t& at) {
  static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto byte = static_cast<unsigned char>(text[at++]);
  if (byte >= 'a' && byte <= 'z') return kLower.substr(byte - 'a', 1);
  if (byte >= 'A' && byte <= 'Z') return kLower.substr(byte - 'A', 1);
  if (byte >= '0' && byte <= '9') return kLower.substr(26 + byte - '0', 1);
  if (byte < 0xC0) return {};
  // A lead byte: the character's code point from it and its continuation bytes.
  const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  uint32_t code = byte & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i, ++at) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return {};
    code = (code << 6) | (static_cast<unsigned char>(text[at]) & 0x3Fu);
  }
  if (code < 0xC0 || code >= 0x180) return {};
  return kLatinLetters[code - 0xC0];
}

}  // namespace

std::string diskFileName(const std::optional<std::string>& title) {
  std::string name;
  bool gap = false;
  const std::string text = title.value_or("");
  for (size_t at = 0; at < text.size();) {
    const std::string_view ascii = asciiLetters(text, at);
    if (!ascii.empty()) {
      if (gap && !name.empty()) name += '-';
      name += ascii;
      gap = false;
    } else {
      gap = true;
    }
    if (name.size() >= kMaxNameLength) break;
  }
  name.resize(std::min(name.size(), kMaxNameLength));
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) return std::string(kDefaultName);
  // The disk's own folders, music/ and lib/, take these names: a player
  // of the same name could not be written beside them.
  if (name == "music" || name == "lib") name += "-player";
  return name;
}

std::string desktopEntry(std::string_view title, std::string_view name) {
  // The Exec value unescapes to:  sh -c "cd \"\$(dirname \"\$0\")\" && exec ./NAME" %k
  // and sh then runs:             cd "$(dirname "$0")" && exec ./NAME   with $0 the entry's path.
  // NAME holds letters, digits and '-' only, so it needs no quoting.
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + entryString(title) + "\n";
  entry += "Comment=A music disk: plays the music in this folder\n";
  entry += "Exec=sh -c \"cd \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")\\\\\" && exec ./" + std::string(name) + "\" %k\n";
  entry += "Icon=audio-x-generic\nTerminal=false\nCategories=AudioVideo;Audio;Player;\n";
  return entry;
}

std::string listenerReadme(const ReadmeFacts& facts) {
  const std::string& name = facts.name;
  std::string text = facts.title + "\n" + std::string(facts.title.size(), '=') + "\n\n";
  text +=
      "This folder is a music disk: its player, its music and everything the player\n"
      "needs. Copy the whole folder where you like.\n\n";
  if (facts.forWindows) {
    text += "On Windows, double-click '" + name +
            ".exe'. (Windows may first say that it protected your PC\n"
            "from an app it does not know: choose 'More info', then 'Run anyway'.)\n\n";
  }
  if (facts.forLinux) {
    text += std::string(facts.forWindows ? "On Linux" : "To listen") + ", start '" + name +
            "' in this folder: double-click it, or the launcher\n'" + name +
            ".desktop' (a desktop may ask you first to allow it to run), or\nin a terminal: ./" + name + "\n\n";
  }
  text += "It plays the tracks of " + name +
          ".m3u in an endless loop.\n\n"
          "Keys: X play, C pause, V stop, B next track, Z previous track; the left and\n"
          "right arrows seek, up and down set the volume. The small buttons at the top\n"
          "minimise the window, show the credits and close the player. Drag the window\n"
          "anywhere with the mouse.\n\n";
  text += "Web page: " + facts.web + "\n\n";
  text += "Tracks:\n";
  int number = 0;
  for (const DiskTrack& track : facts.music->tracks) {
    text += "  " + std::to_string(++number) + ". " + oneLineTitle(track.title) + "\n";
  }
  text += "\n";
  if (facts.forWindows) text += "The Windows player runs on 64-bit Windows 10 and 11.\n";
  if (facts.forLinux && facts.libraries) {
    text +=
        "The Linux player runs on 64-bit Linux with X11 (or XWayland) and ALSA\n"
        "(PulseAudio and PipeWire reach it through ALSA). The libraries it needs\n"
        "beyond those and the C and C++ libraries are in lib/.\n";
  } else if (facts.forLinux) {
    text +=
        "The Linux player runs on 64-bit Linux from 2020 on (glibc 2.31 or later:\n"
        "Debian 11, Ubuntu 20.04 and every later one) with X11 or XWayland and ALSA\n"
        "(PulseAudio and PipeWire reach it through ALSA); it needs nothing else.\n";
  }
  return text;
}

}  // namespace larkspin::kit
