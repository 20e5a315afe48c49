// The skin a disk carries, made from the kit's own skin and what the disk
// maker brings: a skin folder, a title and a web address (app/WebAddress.h
// says where the player shows them).
#pragma once

#include "skin/DiskSettings.h"
#include "skin/SkinAssembly.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspin::kit {

struct SkinRequest {
  std::optional<std::filesystem::path> folder;  // PNG or TGA pictures, font_blk.afn, disk.ini
  std::optional<std::string> title;             // over disk.ini's
  std::optional<std::string> web;               // over disk.ini's
};

struct DiskSkin {
  std::vector<std::byte> archive;       // the whole skin as a PAK archive
  DiskSettings settings;                // title, web address, ticker, credits as applied
  std::vector<std::string> taken;       // the folder's files that went in
  std::vector<std::string> passedOver;  // the folder's files that are not the skin's
  // False when the request changes nothing of the kit's own skin.
  bool ownSkin = false;
};

// The files of the skin this kit carries; nothing, with a problem, when
// the kit was built without one.
[[nodiscard]] std::optional<SkinFileSet> kitSkinFiles(std::vector<std::string>& problems);

// Every problem is listed, one line each, and nothing is returned then.
[[nodiscard]] std::optional<DiskSkin> makeDiskSkin(const SkinRequest& request, std::vector<std::string>& problems);

// Prints each problem as "larkspin-kit COMMAND: problem" on stderr.
void reportProblems(std::string_view command, const std::vector<std::string>& problems);

}  // namespace larkspin::kit
