# The Windows build's libraries: static builds made from Debian's sources by
# scripts/windows-deps.sh (cached outside the tree; a warm run prints its
# prefix at once), found through their pkg-config files with the flags of
# static linking. GoogleTest is built from Debian's source package.
set(LARKSPIN_WINDOWS_DEPS "" CACHE PATH
    "Prefix of the cross-built libraries; empty runs scripts/windows-deps.sh")
if(LARKSPIN_WINDOWS_DEPS)
  set(windows_deps ${LARKSPIN_WINDOWS_DEPS})
else()
  message(STATUS "Windows libraries: scripts/windows-deps.sh (about 8 minutes the first time, then cached)")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh
                  OUTPUT_VARIABLE windows_deps OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps.sh failed; its log is named above")
  endif()
endif()
message(STATUS "Windows libraries in ${windows_deps}")
# Configure-time checks see the script, so a change to it reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/windows-deps.sh)

set(ENV{PKG_CONFIG_LIBDIR} ${windows_deps}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# PkgConfig::NAME for a static library: its own and its dependencies'
# compile and link flags (pkg-config --static).
function(larkspin_static_package name module)
  pkg_check_modules(${name} REQUIRED ${module})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${${name}_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${name} INTERFACE ${${name}_STATIC_CFLAGS_OTHER})
  # A group, so the order of the libraries among themselves does not matter.
  target_link_libraries(PkgConfig::${name} INTERFACE -Wl,--start-group ${${name}_STATIC_LDFLAGS} -Wl,--end-group)
endfunction()

larkspin_static_package(OPENMPT libopenmpt)
larkspin_static_package(SNDFILE sndfile)
larkspin_static_package(SAMPLERATE samplerate)
larkspin_static_package(KISSFFT kissfft-float)

# Everything static: the programs need no DLL beside them but Windows' own.
add_link_options(-static)
# M_PI and friends, which glibc offers by default and mingw's math.h only on
# request.
add_compile_definitions(_USE_MATH_DEFINES)

if(LARKSPIN_BUILD_TESTS)
  set(googletest_source /usr/src/googletest)
  if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is missing: install libgtest-dev (scripts/install-deps.sh)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
