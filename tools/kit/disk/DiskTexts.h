// The small text files of a disk folder and the name its player goes by.
#pragma once

#include "disk/DiskMusic.h"

#include <optional>
#include <string>
#include <string_view>

namespace larkspin::kit {

// The player's file name for a disk titled `title`: its ASCII letters and
// digits in lower case, the accented Latin letters as the ASCII ones they
// carry (é → e, ß → ss), every other run of characters one '-', at most 40
// characters; "larkspin" when nothing is left; "-player" after a name the
// disk's own folders have ("music", "lib").
[[nodiscard]] std::string diskFileName(const std::optional<std::string>& title);

// A desktop entry (.desktop) that starts ./NAME in the folder the entry
// lies in, wherever the folder is: its Exec line changes into the folder
// the launcher names as %k.
[[nodiscard]] std::string desktopEntry(std::string_view title, std::string_view name);

struct ReadmeFacts {
  std::string title;
  std::string name;  // the Linux player's file name; the Windows one adds ".exe"
  std::string web;
  const DiskMusic* music = nullptr;
  bool forLinux = true;    // the disk carries the Linux player
  bool forWindows = true;  // and the Windows player
  bool libraries = false;  // the Linux player needs the libraries in lib/
};

// The listener's read-me: what to start on each system the disk is for,
// its keys, its tracks, what it needs of the machine.
[[nodiscard]] std::string listenerReadme(const ReadmeFacts& facts);

}  // namespace larkspin::kit
