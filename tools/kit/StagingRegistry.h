// What an interrupt does to output in progress. While a staging folder is
// live (see StagedOutput.h), SIGINT, SIGTERM and SIGHUP remove it, and the
// target folder a command made for it when that is still empty, and then
// end the process by the same signal, so that a shell sees 130, 143 or 129
// and a script that ran the command stops as well. A signal the process
// was started ignoring stays ignored.
//
// The handler may run at any instruction, so the live places are held in
// a fixed table of plain bytes that it reads without allocating, and it
// removes them with system calls alone. The handlers are installed when
// the first place becomes live and the earlier ones restored when the last
// goes.
#pragma once

#include <filesystem>

namespace larkspin::kit {

class LiveStaging {
 public:
  // Registers `staging`, a folder removed with everything below it on a
  // signal, and `madeTarget` (empty for none), a folder removed then only
  // when nothing is left in it. A place that does not fit the table (too
  // many at once, a path beyond 4,095 bytes) is simply not registered.
  explicit LiveStaging(const std::filesystem::path& staging, const std::filesystem::path& madeTarget = {});
  ~LiveStaging();
  LiveStaging(const LiveStaging&) = delete;
  LiveStaging& operator=(const LiveStaging&) = delete;

  // Whether a signal would remove the place.
  [[nodiscard]] bool registered() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace larkspin::kit
