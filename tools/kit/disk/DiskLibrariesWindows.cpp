// A Windows kit cannot ask a Linux loader what a player needs: it takes only
// a release's Linux player, which needs nothing beyond a desktop's base.
#include "disk/DiskLibraries.h"

namespace larkspin::kit {

namespace {

constexpr const char* kNoLoader = "a Windows kit cannot gather a Linux player's libraries";

}  // namespace

bool canGatherLibraries() { return false; }

std::optional<std::vector<SharedLibrary>> neededLibraries(const std::filesystem::path&, std::string& problem) {
  problem = kNoLoader;
  return std::nullopt;
}

std::optional<std::vector<SharedLibrary>> bundleLibraries(const std::filesystem::path&, const std::filesystem::path&,
                                                          std::string& problem) {
  problem = kNoLoader;
  return std::nullopt;
}

bool loadsFromFolder(const std::filesystem::path&, const std::filesystem::path&, std::string& problem) {
  problem = kNoLoader;
  return false;
}

}  // namespace larkspin::kit
