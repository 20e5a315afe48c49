# Every dependency is a Debian package; scripts/install-deps.sh installs them.
# The Windows and the portable Linux build make their own, static, from
# Debian's sources.
if(WIN32 OR LARKSPIN_PORTABLE)
  include(${CMAKE_CURRENT_LIST_DIR}/StaticDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
# libebur128 measures loudness for the kit.
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
# cairo and FreeType draw the skin at build time (skin/); the player links
# neither.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
# RandR's, sd-bus's and libpulse's headers: the player loads libXrandr,
# libsystemd and libpulse while it runs and links none of them (the MPRIS
# tests' own bus client links libsystemd).
pkg_check_modules(XRANDR REQUIRED xrandr)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(PULSE REQUIRED libpulse)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(WEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)

# Tests and benchmarks are built when their frameworks are there; without
# them the player and the kit still build (a disk maker's build needs
# neither). -DLARKSPIN_BUILD_TESTS=OFF / -DLARKSPIN_BUILD_BENCH=OFF skip
# them on purpose.
if(LARKSPIN_BUILD_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(WARNING "GoogleTest not found (libgtest-dev, libgmock-dev): the tests are not built")
    set(LARKSPIN_BUILD_TESTS OFF)
  endif()
endif()
if(LARKSPIN_BUILD_BENCH)
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    message(WARNING "Google Benchmark not found (libbenchmark-dev): the benchmarks are not built")
    set(LARKSPIN_BUILD_BENCH OFF)
  endif()
endif()
