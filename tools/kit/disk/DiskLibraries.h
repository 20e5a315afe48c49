// The shared libraries a disk carries in its lib/ folder: every library
// the player needs beyond a desktop's base, found as the system's loader
// finds them. The player looks in lib/ beside itself first ($ORIGIN/lib, a
// run path it is linked with that also serves the libraries it loads).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspin::kit {

struct SharedLibrary {
  std::string soname;          // the name programs ask for: "libopenmpt.so.0"
  std::filesystem::path path;  // where the loader finds it
};

// A desktop's base, which every Linux desktop has and a disk leaves to it:
// the C library with its loader (glibc), libgcc_s and libstdc++, X11
// (libX11 and libxcb with what they use: libXau, libXdmcp, libbsd, libmd;
// libXext) and ALSA (libasound).
[[nodiscard]] bool isDesktopBase(std::string_view soname);

// Whether this kit can gather a developer's player's libraries: it asks the
// system's loader (ldd), which only a Linux kit has.
[[nodiscard]] bool canGatherLibraries();

// Every library `program` loads, directly or through another, in the
// loader's order. Nothing, with one line, when the loader cannot be asked
// or a library is not found.
[[nodiscard]] std::optional<std::vector<SharedLibrary>> neededLibraries(const std::filesystem::path& program,
                                                                        std::string& problem);

// Copies the libraries that are not of the base into `libFolder` under
// their sonames; returns them, or nothing with one line.
[[nodiscard]] std::optional<std::vector<SharedLibrary>> bundleLibraries(const std::filesystem::path& program,
                                                                        const std::filesystem::path& libFolder,
                                                                        std::string& problem);

// Checks a disk's player: each library beyond the base is loaded from
// `libFolder`. False, with one line naming the first that is not.
[[nodiscard]] bool loadsFromFolder(const std::filesystem::path& program, const std::filesystem::path& libFolder,
                                   std::string& problem);

}  // namespace larkspin::kit
