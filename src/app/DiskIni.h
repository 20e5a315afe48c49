// The text of a disk.ini, the small settings file of a disk: the disk
// maker writes one beside the skin's pictures, and larkspin-kit carries
// the title and web address into the skin archive as data/disk.ini.
//
//   # a comment (also ';')
//   title = Night Songs
//   web   = https://example.org/night-songs
//   [credits]
//   every line from here on is kept as written
//
// Keys are ASCII, compared in lower case; values lose the blanks around
// them. A UTF-8 byte-order mark and carriage returns are dropped. Reading
// cannot fail: lines that are none of these are listed as problems.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin {

struct IniSetting {
  std::string key;  // lower case
  std::string value;
  int line = 0;  // counted from 1
};

struct IniProblem {
  int line = 0;
  std::string text;  // what is wrong with the line
};

struct DiskIni {
  std::vector<IniSetting> settings;                 // in file order
  std::optional<std::vector<std::string>> credits;  // the [credits] section's lines
  std::vector<IniProblem> problems;

  // The last value given for `key`, if any.
  [[nodiscard]] const IniSetting* find(std::string_view key) const;
};

[[nodiscard]] DiskIni parseDiskIni(std::string_view text);

}  // namespace larkspin
