# The presets compile through ccache when it is installed
# (scripts/install-deps.sh installs it), so a build of sources that any
# checkout has compiled before costs little more than its links. The cache
# is ccache's own, ~/.cache/ccache. Paths inside the source tree are hashed
# relative to it: checkouts in other folders share the cache. A launcher set
# by hand (CMAKE_CXX_COMPILER_LAUNCHER) wins.
option(LARKSPIN_CCACHE "Compile through ccache when it is installed" OFF)
if(LARKSPIN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(LARKSPIN_CCACHE_PROGRAM ccache)
  if(LARKSPIN_CCACHE_PROGRAM)
    message(STATUS "Compiling through ${LARKSPIN_CCACHE_PROGRAM}")
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${LARKSPIN_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
