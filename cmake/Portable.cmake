# What makes a program of the portable build (LARKSPIN_PORTABLE) run on every
# x86-64 Linux desktop with glibc 2.31 or later: the glibc floor's two
# definitions, no symbols or debugging information (a disk carries it), and
# a check after linking that no symbol asks for a newer glibc.
set(LARKSPIN_GLIBC_FLOOR 2.31)

function(larkspin_portable_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/linux/GlibcFloor.c)
  target_link_options(${target} PRIVATE -s)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DFLOOR=${LARKSPIN_GLIBC_FLOOR}
            -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/cmake/CheckGlibcFloor.cmake
    VERBATIM)
endfunction()

# The Windows build's programs, as a disk or a release carries them: no
# symbols or debugging information, and no link time in the header, so that
# one commit builds the same bytes.
function(larkspin_windows_program target)
  target_link_options(${target} PRIVATE -s "LINKER:--no-insert-timestamp")
endfunction()
