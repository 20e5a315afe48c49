// Listing one folder on disk for the track scan (Windows): names through
// the wide FindFirstFileW / FindNextFileW, converted to UTF-8; a folder's
// identity is its volume's serial number and its file index.
#include "playlist/FolderListing.h"

#include "playlist/NaturalOrder.h"
#include "vfs/Utf8Path.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace larkspin {
namespace {

struct FindCloser {
  void operator()(HANDLE search) const noexcept { FindClose(search); }
};
using SearchHandle = std::unique_ptr<void, FindCloser>;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// What the path leads to, links followed: its attributes and identity.
[[nodiscard]] std::optional<BY_HANDLE_FILE_INFORMATION> examine(const std::filesystem::path& path) {
  // Backup semantics let a folder be opened like a file.
  HANDLE raw = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
  const FileHandle file(raw);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == FALSE) return std::nullopt;
  return info;
}

[[nodiscard]] FolderId idOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

[[nodiscard]] FolderEntry entryOf(const std::filesystem::path& folder, const WIN32_FIND_DATAW& found,
                                  std::string name) {
  FolderEntry entry;
  entry.name = std::move(name);
  DWORD attributes = found.dwFileAttributes;
  std::optional<FolderId> id;
  // Folders need their identity; links need their target's attributes.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    const auto info = examine(folder / found.cFileName);
    if (!info) return entry;  // a dangling link counts as a file
    attributes = info->dwFileAttributes;
    id = idOf(*info);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.isFolder = true;
    entry.id = id.value_or(FolderId{});
  } else {
    entry.isRegular = (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  }
  return entry;
}

}  // namespace

std::optional<std::vector<FolderEntry>> listFolder(const std::string& path) {
  const std::filesystem::path folder = pathFromUtf8(path);
  if (folder.empty()) return std::nullopt;
  WIN32_FIND_DATAW found{};
  HANDLE raw = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (raw == INVALID_HANDLE_VALUE) return std::nullopt;
  const SearchHandle search(raw);
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view wide = found.cFileName;
    if (wide == L"." || wide == L"..") continue;
    std::string name = utf8FromPath(std::filesystem::path(wide));
    if (name.empty()) continue;  // not representable as UTF-8
    entries.push_back(entryOf(folder, found, std::move(name)));
  } while (FindNextFileW(search.get(), &found) != FALSE);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return naturalLess(a.name, b.name); });
  return entries;
}

bool pathExists(const std::string& path) {
  const std::filesystem::path name = pathFromUtf8(path);
  return !name.empty() && examine(name).has_value();
}

std::optional<FolderId> folderIdOf(const std::string& path) {
  const std::filesystem::path folder = pathFromUtf8(path);
  if (folder.empty()) return std::nullopt;
  const auto info = examine(folder);
  if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
  return idOf(*info);
}

}  // namespace larkspin
