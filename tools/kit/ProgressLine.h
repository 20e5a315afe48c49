// A progress line for work that may take a while.
#pragma once

#include <cstdint>
#include <string>

namespace larkspin::kit {

// Prints a progress line on stderr, "COMMAND: N of M UNIT" (frames unless
// told), once the work has taken more than a second, and keeps it up to
// date (overwritten in place, a few times a second). Ends the line when
// destroyed.
class ProgressLine {
 public:
  ProgressLine(std::string command, uint64_t total, std::string unit = "frames");
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void update(uint64_t done);

 private:
  std::string command_;
  std::string unit_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  int64_t startedMs_ = 0;
  int64_t shownMs_ = -1;  // when the line was last printed; -1 never
};

}  // namespace larkspin::kit
