// The disk's cover as a picture file for the desktop's media widget (MPRIS
// mpris:artUrl): a PNG written once into the user's runtime folder, named
// for this process, and removed again when the player ends. And the
// file:// addresses by which the bus names such files.
#pragma once

#include "platform/PixelTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace larkspin {

// `path` (absolute, UTF-8, '/' separated) as a file:// address: every byte
// but the unreserved ones and '/' percent-encoded, so that blanks, '#',
// '%' and non-ASCII names survive.
[[nodiscard]] std::string fileUrl(std::string_view absolutePath);

class CoverArtFile {
 public:
  // Writes the picture (premultiplied the skin's way) into `folder` as
  // larkspin-cover-<pid>.png; nothing when the folder is empty or not
  // writable, or the picture is invalid.
  [[nodiscard]] static std::optional<CoverArtFile> write(const std::filesystem::path& folder, PixelView cover);

  CoverArtFile(CoverArtFile&& other) noexcept;
  CoverArtFile& operator=(CoverArtFile&& other) noexcept;
  CoverArtFile(const CoverArtFile&) = delete;
  CoverArtFile& operator=(const CoverArtFile&) = delete;
  // Removes the file.
  ~CoverArtFile();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] const std::string& url() const { return url_; }

 private:
  explicit CoverArtFile(std::filesystem::path path);
  void remove();

  std::filesystem::path path_;
  std::string url_;
};

}  // namespace larkspin
