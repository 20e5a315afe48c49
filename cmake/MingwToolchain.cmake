# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread
# model, which gives std::thread and friends). Used by the `windows` preset and
# by scripts/static-deps.sh for the libraries it builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LARKSPIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LARKSPIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LARKSPIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LARKSPIN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${LARKSPIN_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${LARKSPIN_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# Headers and libraries come from the mingw sysroot and from the prefix of
# cross-built libraries (CMAKE_PREFIX_PATH); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${LARKSPIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests built here run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
