// What a disk maker sets besides the pictures: the disk's title and web
// address, the ticker's colours and the credits text, from the skin
// folder's disk.ini (app/DiskIni.h) and the command line, which wins.
#pragma once

#include "skin/TickerColours.h"
#include "app/DiskIni.h"

#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {

struct DiskSettings {
  std::optional<std::string> title;
  std::optional<std::string> web;
  TickerColours ticker;
  std::optional<std::vector<std::string>> credits;
};

// The settings of a disk.ini; every line that is wrong adds one problem
// naming the line: an unknown key, a title or web address the player
// would not take, a colour that is not #RRGGBB.
[[nodiscard]] DiskSettings readDiskSettings(const DiskIni& ini, std::vector<std::string>& problems);

// A title or web address given on the command line, checked the same way;
// false, with one problem, when the player would not take it.
[[nodiscard]] bool acceptTitle(const std::string& title, std::string& problem);
[[nodiscard]] bool acceptWebAddress(const std::string& address, std::string& problem);

// The data/disk.ini the player reads: the title and web address lines.
[[nodiscard]] std::string playerDiskIni(const DiskSettings& settings);

}  // namespace larkspin::kit
