// A record of when the frames ran, for measuring the frame rate from
// outside: when the environment variable LARKSPIN_TICK_LOG names a file,
// the player writes the wall-clock time of every frame into it when its
// event loop ends, one line each, in milliseconds since 1970 with three
// decimals. Without the variable nothing is kept or written. The times are
// kept in memory reserved at start (an hour of frames at most; later ones
// are not kept), so a frame costs one clock read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace larkspin::win32 {

inline constexpr const wchar_t* kTickLogVariable = L"LARKSPIN_TICK_LOG";

class TickLog {
 public:
  // Reads the variable.
  TickLog();
  TickLog(const TickLog&) = delete;
  TickLog& operator=(const TickLog&) = delete;
  ~TickLog() = default;

  void noteTick();
  // Writes the file (once) when one was asked for.
  void write();

 private:
  std::wstring file_;
  std::vector<uint64_t> times_;  // FILETIME units: 100 ns since 1601
};

}  // namespace larkspin::win32
