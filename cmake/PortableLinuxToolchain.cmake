# The portable Linux build: this machine's compiler against a Debian 11
# system root (scripts/portable-sysroot.sh), so that the programs ask for no
# glibc newer than 2.31 and run on every x86-64 desktop since 2020. Used by
# the `portable` preset and by scripts/static-deps.sh linux for the libraries
# it builds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

if(NOT LARKSPIN_SYSROOT AND DEFINED ENV{LARKSPIN_SYSROOT})
  set(LARKSPIN_SYSROOT $ENV{LARKSPIN_SYSROOT})
endif()
if(NOT LARKSPIN_SYSROOT)
  # Made once (about 3 minutes, needs root) and then taken from the cache.
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/portable-sysroot.sh
                  OUTPUT_VARIABLE LARKSPIN_SYSROOT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT LARKSPIN_SYSROOT)
    message(FATAL_ERROR "scripts/portable-sysroot.sh could not make the Debian 11 root")
  endif()
  set(LARKSPIN_SYSROOT ${LARKSPIN_SYSROOT} CACHE PATH "The Debian 11 root of scripts/portable-sysroot.sh")
endif()
# try_compile projects see the toolchain again; hand them the root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LARKSPIN_SYSROOT)
set(CMAKE_SYSROOT ${LARKSPIN_SYSROOT})

# Debian's compiler adds this machine's multiarch folder to its library and
# start-file searches, outside any system root: the root's own folders go
# first (-B for the start files, -L for the libraries, -rpath-link for what
# those libraries need in turn).
set(root_libs ${LARKSPIN_SYSROOT}/usr/lib/x86_64-linux-gnu)
set(root_link_flags
    "-B${root_libs}/ -L${root_libs} -L${LARKSPIN_SYSROOT}/lib/x86_64-linux-gnu -Wl,-rpath-link=${root_libs}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${root_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${root_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${root_link_flags}")

# Headers and libraries from the root and from the prefix of static
# libraries (CMAKE_PREFIX_PATH); programs from this machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
