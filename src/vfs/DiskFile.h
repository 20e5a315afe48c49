// Opening a file on disk for the file layer: regular files only, read in
// binary. Names are UTF-8 on every system. Each system has its own file
// (DiskFilePosix.cpp, DiskFileWindows.cpp), chosen by the build.
#pragma once

#include "vfs/FileSlot.h"

#include <string>

namespace larkspin {

// The open file at its start; null when it does not exist, is not a regular
// file (a folder, a device, a named pipe) or cannot be read. Never waits.
[[nodiscard]] FileStream openRegularFile(const std::string& name);

}  // namespace larkspin
