/*
 * Writes a cover picture to disk as a PNG and ties the file's life to one owning object. write()
 * encodes first, then builds the owner, then fills the file, so the owner's destructor cleans up
 * after a failed write. A non-empty path_ marks ownership: moves empty the source, and remove()
 * does nothing on an empty path.
 */
#include "app/CoverArtFile.h"

#include "app/StoredPng.h"
#include "vfs/Utf8Path.h"

#include <fstream>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <process.h>
#define LARKSPIN_PROCESS_ID _getpid
#else
#include <unistd.h>
#define LARKSPIN_PROCESS_ID getpid
#endif

namespace larkspin {

namespace {

[[nodiscard]] bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string fileUrl(std::string_view absolutePath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : absolutePath) {
    // Through unsigned char, since a negative char would index kHex out of range; a blank, 0x20,
    // becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte)) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 0x0F];
    }
  }
  return url;
}

std::optional<CoverArtFile> CoverArtFile::write(const std::filesystem::path& folder, PixelView cover) {
  if (folder.empty() || !folder.is_absolute()) return std::nullopt;
  const std::vector<uint8_t> png = storedPng(cover, true);
  if (png.empty()) return std::nullopt;
  CoverArtFile file(folder / ("larkspin-cover-" + std::to_string(LARKSPIN_PROCESS_ID()) + ".png"));
  std::ofstream out(file.path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffered bytes, so a late write error still shows in the check below.
  out.close();
  if (!out) return std::nullopt;  // the half-written file goes with `file`
  return file;
}

CoverArtFile::CoverArtFile(std::filesystem::path path)
    : path_(std::move(path)), url_(fileUrl(utf8FromPath(path_))) {}

CoverArtFile::CoverArtFile(CoverArtFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), url_(std::exchange(other.url_, {})) {}

CoverArtFile& CoverArtFile::operator=(CoverArtFile&& other) noexcept {
  if (this != &other) {
    // The file held so far goes first, as its path is about to be overwritten.
    remove();
    path_ = std::exchange(other.path_, {});
    url_ = std::exchange(other.url_, {});
  }
  return *this;
}

CoverArtFile::~CoverArtFile() { remove(); }

void CoverArtFile::remove() {
  if (path_.empty()) return;
  // With an error code a failed delete does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

}  // namespace larkspin
