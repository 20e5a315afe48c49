# The libraries of the builds that go to listeners and disk makers: the
# Windows build and the portable Linux build. Both link static libraries
# made from Debian's sources by scripts/static-deps.sh (cached outside the
# tree; a warm run prints its prefix at once), found through their
# pkg-config files with the flags of static linking. The portable build
# takes X11 and ALSA from its Debian 11 system root, as shared libraries:
# every desktop has them.
if(WIN32)
  set(static_target windows)
else()
  set(static_target linux)
endif()
set(LARKSPIN_STATIC_DEPS "" CACHE PATH
    "Prefix of the static libraries; empty runs scripts/static-deps.sh")
if(LARKSPIN_STATIC_DEPS)
  set(static_deps ${LARKSPIN_STATIC_DEPS})
else()
  message(STATUS "Static libraries: scripts/static-deps.sh ${static_target} (about 10 minutes the first time, then cached)")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/static-deps.sh ${static_target}
                  OUTPUT_VARIABLE static_deps OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/static-deps.sh failed; its log is named above")
  endif()
endif()
message(STATUS "Static libraries in ${static_deps}")
# Configure-time checks see the script, so a change to it reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/static-deps.sh)

set(ENV{PKG_CONFIG_LIBDIR} ${static_deps}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# PkgConfig::NAME for a static library: its own and its dependencies'
# compile and link flags (pkg-config --static). The C++ runtime is linked
# statically by the programs themselves, never through a library's flags.
function(larkspin_static_package name module)
  # Looked up anew at every configure: the prefix moves when the script's
  # recipes change, and pkg-config's cached answer would keep the old one.
  unset(__pkg_config_checked_${name} CACHE)
  pkg_check_modules(${name} REQUIRED ${module})
  set(flags ${${name}_STATIC_LDFLAGS})
  list(REMOVE_ITEM flags -lstdc++ -lgcc_s)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${${name}_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${name} INTERFACE ${${name}_STATIC_CFLAGS_OTHER})
  # A group, so the order of the libraries among themselves does not matter.
  target_link_libraries(PkgConfig::${name} INTERFACE -Wl,--start-group ${flags} -Wl,--end-group)
endfunction()

larkspin_static_package(OPENMPT libopenmpt)
larkspin_static_package(SNDFILE sndfile)
larkspin_static_package(SAMPLERATE samplerate)
larkspin_static_package(PNG libpng)
larkspin_static_package(WEBPMUX libwebpmux)
larkspin_static_package(EBUR128 libebur128)

if(WIN32)
  # Everything static: the programs need no DLL beside them but Windows' own.
  add_link_options(-static)
  # M_PI and friends, which glibc offers by default and mingw's math.h only on
  # request.
  add_compile_definitions(_USE_MATH_DEFINES)
else()
  # What the portable build takes from the listener's system, from the root
  # (the headers of what it loads on demand, Xrandr, sd-bus and libpulse, are
  # there too).
  find_package(X11 REQUIRED)
  find_package(ALSA REQUIRED)
  add_library(PkgConfig::X11 INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::X11 INTERFACE X11::X11 X11::Xext)
  add_library(PkgConfig::ALSA INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::ALSA INTERFACE ALSA::ALSA)
  # libstdc++ and libgcc's support routines go into the programs; glibc
  # itself loads libgcc_s (for thread cancellation), so the unwinder comes
  # from there: the static one of this compiler needs glibc 2.35.
  add_link_options(-static-libstdc++)
endif()

if(LARKSPIN_BUILD_TESTS)
  set(googletest_source /usr/src/googletest)
  if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is missing: install libgtest-dev (scripts/install-deps.sh)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
