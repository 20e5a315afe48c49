// Windows: the player is linked statically and needs no library beside the
// system's own, so a disk carries none.
#include "DiskLibraries.h"

namespace larkspin::kit {

bool isDesktopBase(std::string_view) { return true; }

std::optional<std::vector<SharedLibrary>> neededLibraries(const std::filesystem::path&, std::string&) {
  return std::vector<SharedLibrary>{};
}

std::optional<std::vector<SharedLibrary>> bundleLibraries(const std::filesystem::path&, const std::filesystem::path&,
                                                          std::string&) {
  return std::vector<SharedLibrary>{};
}

bool loadsFromFolder(const std::filesystem::path&, const std::filesystem::path&, std::string&) { return true; }

}  // namespace larkspin::kit
