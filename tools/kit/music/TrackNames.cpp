/*
 * Judges file names as byte strings and looks paths up in real folder listings. The name checks
 * and the collision grouping work on the text alone, while the spelling lookup and the music scan
 * read folders through listFolder. One ASCII-only case folding serves the device names, the lookup
 * and the collisions, so they agree on when two names are the same. Nothing is kept between calls.
 */
#include "music/TrackNames.h"

#include <algorithm>
#include <array>
#include <map>

#include "playlist/FileKind.h"
#include "playlist/FolderListing.h"

namespace larkspin::kit {
namespace {

// Bytes above 0x7F pass unchanged, so UTF-8 sequences stay whole and the locale has no say.
[[nodiscard]] char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
  return out;
}

// Empty parts are dropped: "a//b/" gives "a" and "b". addComponentProblems relies on this when it
// looks at a name's last character. The parts are views into `path`, which must outlive them.
[[nodiscard]] std::vector<std::string_view> componentsOf(std::string_view path, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An empty folder stands for the root, so the result gets no leading slash.
[[nodiscard]] std::string joined(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return std::string(folder) + "/" + std::string(name);
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only codes past
    // U+10FFFF; they fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text: E2 82 has extra 2 and size 2, and 0 + 2 >= 2
    // refuses it before a byte past the end is read.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Indexed by the number of continuation bytes. E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach, so it is overlong.
    const unsigned smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// CON, PRN, AUX, NUL, COM1..9, LPT1..9, also with an extension ("nul.xm").
[[nodiscard]] bool isReservedOnWindows(std::string_view name) {
  // Only what stands before the first dot counts: "Nul.tar.gz" is judged as "nul". Without a dot
  // the whole name is taken.
  const std::string stem = lowered(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  // The length test lets "com10" pass, and the digit range lets "com0" pass.
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

void addComponentProblems(std::string_view name, std::vector<std::string>& problems) {
  // Appended, not added: GCC 12 at -O3 misreads "\"" + std::string(...) as an overlapping copy.
  std::string quoted(1, '"');
  quoted.append(name).push_back('"');
  // Stops at the first forbidden character, so a name gets at most one such sentence. The unsigned
  // cast keeps UTF-8 bytes, negative where char is signed, from passing for control characters.
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*\\").find(c) != std::string_view::npos) {
      const std::string shown =
          static_cast<unsigned char>(c) < 0x20 ? "a control character" : std::string("'") + c + "'";
      problems.push_back(quoted + " holds " + shown + ", which Windows does not allow in a name");
      break;
    }
  }
  if (isReservedOnWindows(name)) problems.push_back(quoted + " is a device name on Windows, not a file");
  if (name.back() == '.' || name.back() == ' ')
    problems.push_back(quoted + " ends in a dot or a blank, which Windows drops");
}

}  // namespace

std::vector<std::string> nameProblems(std::string_view path) {
  std::vector<std::string> problems;
  // Splits at '/' only, so a backslash stays inside its component and is reported as forbidden.
  for (const std::string_view part : componentsOf(path, "/")) {
    // These would otherwise be reported for ending in a dot.
    if (part == "." || part == "..") continue;
    addComponentProblems(part, problems);
  }
  if (!isUtf8(path)) problems.push_back("the name is not UTF-8: Windows and zip files may change or refuse it");
  // Counts bytes, not characters: a two-byte letter counts twice.
  if (path.size() > kLongestSafePath)
    problems.push_back("the path is " + std::to_string(path.size()) +
                       " bytes long: on Windows, inside the disk's folder, it may pass the 260-character limit");
  return problems;
}

// Walks down one component at a time, listing the folder under the spelling found so far, so a
// wrongly cased folder does not hide what lies below it. With "music/song.xm" on disk,
// "Music\SONG.XM" first becomes "music", then "music/song.xm". An empty path gives an empty
// string, not nullopt.
std::optional<std::string> spellingOnDisk(const std::string& root, std::string_view path) {
  std::string spelled;
  const std::vector<std::string_view> parts = componentsOf(path, "/\\");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string_view part = parts[k];
    // Copied through without a lookup; the next listing resolves them as part of the path.
    if (part == "." || part == "..") {
      spelled = joined(spelled, part);
      continue;
    }
    const std::string folder = spelled.empty() ? root : joined(root, spelled);
    const auto entries = listFolder(folder);
    if (!entries) return std::nullopt;
    const bool last = k + 1 == parts.size();
    // Every component but the last has to be a folder; the last may be either.
    const auto fits = [&](const FolderEntry& entry) { return last || entry.isFolder; };
    // The exact pass comes first because a folder may hold both "a.xm" and "A.xm"; folding at once
    // would take whichever is listed first.
    auto match = std::find_if(entries->begin(), entries->end(),
                              [&](const FolderEntry& entry) { return fits(entry) && entry.name == part; });
    if (match == entries->end())
      match = std::find_if(entries->begin(), entries->end(), [&](const FolderEntry& entry) {
        return fits(entry) && lowered(entry.name) == lowered(part);
      });
    if (match == entries->end()) return std::nullopt;
    spelled = joined(spelled, match->name);
  }
  return spelled;
}

std::vector<std::string> musicFilesBelow(const std::string& root) {
  std::vector<std::string> files;
  // Shared by all levels of the recursion. A folder is recorded before its entries are read, so a
  // link back to a parent ends there instead of recursing forever.
  std::vector<FolderId> entered;
  // Depth first, files of a folder before its sub-folders, each real folder once.
  const auto scan = [&](const auto& self, const std::string& folder) -> void {
    const std::string onDisk = folder.empty() ? root : joined(root, folder);
    const auto id = folderIdOf(onDisk);
    if (!id || std::find(entered.begin(), entered.end(), *id) != entered.end()) return;
    entered.push_back(*id);
    const auto entries = listFolder(onDisk);
    if (!entries) return;
    // Two passes over the same listing put the files ahead of the sub-folders' files.
    for (const FolderEntry& entry : *entries)
      if (!entry.isFolder && fileKindOf(entry.name) == FileKind::Music) files.push_back(joined(folder, entry.name));
    for (const FolderEntry& entry : *entries)
      if (entry.isFolder) self(self, joined(folder, entry.name));
  };
  scan(scan, "");
  return files;
}

std::vector<std::vector<std::string>> caseCollisions(const std::vector<std::string>& paths) {
  std::map<std::string, std::vector<std::string>> byLowered;
  for (const std::string& path : paths) {
    std::vector<std::string>& group = byLowered[lowered(path)];
    // The same path given twice is no collision, so it enters its group once.
    if (std::find(group.begin(), group.end(), path) == group.end()) group.push_back(path);
  }
  std::vector<std::vector<std::string>> collisions;
  // The map's order makes the groups come out sorted by their lowered path, whatever the order of
  // the input.
  for (auto& [key, group] : byLowered)
    if (group.size() > 1) collisions.push_back(std::move(group));
  return collisions;
}

}  // namespace larkspin::kit
