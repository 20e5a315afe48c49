// One open file of the VirtualFileSystem: a memory block (owned or borrowed)
// or a disk stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace larkspin {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

struct FileSlot {
  bool ownsBuffer = false;
  std::vector<std::byte> ownedBuffer;     // the bytes when ownsBuffer is set
  const std::byte* memory = nullptr;      // first byte of a memory file
  FileStream file;                        // the open disk file
  bool isMemory = false;
  bool inUse = false;
  std::string name;                       // normalised; "..memoryLocation" over a caller's block
  int32_t position = 0;
  int32_t size = 0;

  // Back to the free state, releasing the stream and any owned buffer.
  void reset() { *this = FileSlot{}; }
};

}  // namespace larkspin
