// The libraries every Linux desktop has, which a disk leaves to it.
#include "disk/DiskLibraries.h"

#include <algorithm>
#include <array>

namespace larkspin::kit {

namespace {

constexpr std::array<std::string_view, 23> kBaseLibraries = {
    // glibc and its loader
    "ld-linux-x86-64", "ld-linux-aarch64", "ld-linux-armhf", "libc", "libm", "libmvec", "libpthread", "libdl", "librt",
    "libresolv", "libutil", "libanl",
    // the C++ runtime
    "libgcc_s", "libstdc++",
    // X11
    "libX11", "libX11-xcb", "libxcb", "libXau", "libXdmcp", "libbsd", "libmd", "libXext",
    // ALSA
    "libasound"};

}  // namespace

bool isDesktopBase(std::string_view soname) {
  const std::string_view stem = soname.substr(0, soname.find(".so"));
  return std::find(kBaseLibraries.begin(), kBaseLibraries.end(), stem) != kBaseLibraries.end();
}

}  // namespace larkspin::kit
