// A maker's file read as a plain file. A named pipe or a device is never
// opened for reading (that could wait for ever), a symbolic link is
// followed only when asked, and the bytes come in pieces, so that a file
// of any size costs one piece of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace larkspin::kit {

enum class Links { Follow, Refuse };

class RegularFile {
 public:
  // Null, with one line naming the file, when it is missing, not a regular
  // file (a folder, a named pipe, a device, or with Links::Refuse a
  // symbolic link) or cannot be opened.
  [[nodiscard]] static std::unique_ptr<RegularFile> open(const std::filesystem::path& path, Links links,
                                                         std::string& problem);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The size when it was opened.
  [[nodiscard]] uint64_t size() const { return size_; }

  // Fills as much of `into` as the file still has; the count read, or
  // nothing on a read error.
  [[nodiscard]] std::optional<size_t> read(std::span<std::byte> into);

  // Moves to `offset` bytes from the start; false when it cannot.
  [[nodiscard]] bool seek(uint64_t offset);

 private:
  struct Handle;
  RegularFile(std::unique_ptr<Handle> handle, uint64_t size);

  std::unique_ptr<Handle> handle_;
  uint64_t size_ = 0;
};

// What kind of thing is at `path`, for a message: "a folder", "a named
// pipe (FIFO)", "a device", "a socket", "a symbolic link", "missing".
[[nodiscard]] std::string kindOf(const std::filesystem::path& path);

// The first `limit` bytes of a regular file (all of a shorter one); nothing,
// with one line, when it cannot be read.
[[nodiscard]] std::optional<std::vector<std::byte>> readRegularFile(const std::filesystem::path& path, uint64_t limit,
                                                                    Links links, std::string& problem);

// Hands a regular file (not reached through a link) to `sink` in pieces
// of at most 1 MiB. False, with one line, when it cannot be read, when it
// is not `expectedSize` bytes long (it changed after it was looked at), or
// when `sink` refuses a piece (its own problem then stands).
[[nodiscard]] bool streamRegularFile(const std::filesystem::path& from, uint64_t expectedSize,
                                     const std::function<bool(std::span<const std::byte>)>& sink,
                                     std::string& problem);

}  // namespace larkspin::kit
