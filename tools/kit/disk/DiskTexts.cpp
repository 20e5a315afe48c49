#include "disk/DiskTexts.h"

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

}  // namespace

std::string diskFileName(const std::optional<std::string>& title) {
  std::string name;
  bool gap = false;
  for (const char c : title.value_or("")) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const bool capital = c >= 'A' && c <= 'Z';
    if (letter || capital) {
      if (gap && !name.empty()) name += '-';
      name += capital ? static_cast<char>(c - 'A' + 'a') : c;
      gap = false;
    } else {
      gap = true;
    }
    if (name.size() >= kMaxNameLength) break;
  }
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
  std::string text = facts.title + "\n" + std::string(facts.title.size(), '=') + "\n\n";
  text +=
      "This folder is a music disk: its player, its music and everything the player\n"
      "needs. Copy the whole folder where you like.\n\n"
      "To listen, start '" +
      facts.name +
      "' in this folder: double-click it, or the launcher\n"
      "'" +
      facts.name +
      ".desktop' (a desktop may ask you first to allow it to run), or\n"
      "in a terminal: ./" +
      facts.name +
      "\n"
      "It plays the tracks of " +
      facts.name +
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
  text +=
      "\nThe player runs on 64-bit Linux with X11 (or XWayland) and ALSA (PulseAudio\n"
      "and PipeWire reach it through ALSA). The libraries it needs beyond those and\n"
      "the C and C++ libraries are in lib/.\n";
  return text;
}

}  // namespace larkspin::kit
