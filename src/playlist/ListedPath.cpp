/*
 * Finds what a playlist path means on disk, trying the cheap lookups before a walk that lists one
 * folder per named component. The walk builds its result relative to `root`, or from "/" for an
 * absolute path; onDisk puts the root in front for file system calls only, so the returned path
 * never gains it.
 */
#include "playlist/ListedPath.h"

#include "playlist/FolderListing.h"

#include <algorithm>
#include <vector>

namespace larkspin {
namespace {

[[nodiscard]] char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Empty components are dropped: "/a//b/" gives "a" and "b". The leading slash is lost too, so the
// caller must remember whether the path was absolute.
[[nodiscard]] std::vector<std::string_view> componentsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

[[nodiscard]] std::string onDisk(const std::string& root, std::string_view path) {
  if (path.starts_with('/') || root.empty() || root == ".") return std::string(path);
  return root.back() == '/' ? root + std::string(path) : root + '/' + std::string(path);
}

// `relative` extended by one component found in its folder regardless of
// case; nothing when the folder holds no such entry (of the needed kind).
[[nodiscard]] bool stepInto(const std::string& root, std::string& relative, std::string_view part, bool last) {
  // listFolder leaves out "." and "..", so a search would never match them; they are appended
  // without a lookup.
  if (part == "." || part == "..") {
    relative += relative.empty() || relative.back() == '/' ? "" : "/";
    relative += part;
    return true;
  }
  // An empty `relative` means the walk is still at the root. An absolute walk starts with "/"
  // here, so its empty `root` is never listed.
  const std::string folder = relative.empty() ? root : onDisk(root, relative);
  const auto entries = listFolder(folder.empty() ? "." : folder);
  if (!entries) return false;
  const auto match = std::find_if(entries->begin(), entries->end(), [&](const FolderEntry& entry) {
    // The first match is final, with no way back: if "Tunes" and "tunes" both exist, "TUNES/a.xm"
    // is sought in "Tunes" alone.
    return (last || entry.isFolder) && sameIgnoringAsciiCase(entry.name, part);
  });
  if (match == entries->end()) return false;
  if (!relative.empty() && relative.back() != '/') relative += '/';
  relative += match->name;
  return true;
}

}  // namespace

std::string resolveListedPath(const std::string& root, std::string_view written) {
  if (pathExists(onDisk(root, written))) return std::string(written);
  std::string slashed(written);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (pathExists(onDisk(root, slashed))) return slashed;

  const bool absolute = slashed.starts_with('/');
  // The parts are views into `slashed`, which must stay unchanged until the walk ends.
  const std::vector<std::string_view> parts = componentsOf(slashed);
  std::string resolved = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!stepInto(absolute ? std::string() : root, resolved, parts[i], i + 1 == parts.size())) return slashed;
  }
  return parts.empty() ? slashed : resolved;
}

}  // namespace larkspin
