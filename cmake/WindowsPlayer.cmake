# The Windows player's resources. Included from src/app.
#
# - larkspin_embedded_skin: data.pak as resource 105 of type "PAKFILE" and
#   the code that finds it (platform/win32/EmbeddedArchive.cpp).
# - larkspin_program_resources: the program icon (101, from the skin's
#   48/32/16 pixel pictures), the hand cursor (106, hot spot 5,2), version
#   information and the manifest (common controls 6; aware of each
#   monitor's DPI, so the player enlarges its window itself, sharply).
#
# The icon and cursor files are made at build time from the skin's TGA
# pictures with ImageMagick (TGA to PNG) and icoutils' icotool.
find_program(LARKSPIN_CONVERT convert REQUIRED)
find_program(LARKSPIN_ICOTOOL icotool REQUIRED)

set(win32_dir ${PROJECT_SOURCE_DIR}/src/platform/win32)
set(resource_dir ${CMAKE_BINARY_DIR}/resources)
set(skin_extra ${CMAKE_BINARY_DIR}/skin/extra)

configure_file(${win32_dir}/SkinArchive.rc.in ${resource_dir}/SkinArchive.rc @ONLY)
add_library(larkspin_embedded_skin OBJECT
  ${win32_dir}/EmbeddedArchive.cpp
  ${resource_dir}/SkinArchive.rc)
target_include_directories(larkspin_embedded_skin PUBLIC ${PROJECT_SOURCE_DIR}/src)
set_source_files_properties(${resource_dir}/SkinArchive.rc PROPERTIES OBJECT_DEPENDS ${LARKSPIN_DATA_PAK})
add_dependencies(larkspin_embedded_skin larkspin_skin_pak)
larkspin_warnings(larkspin_embedded_skin)

set(icon_pngs "")
foreach(side 48 32 16)
  set(png ${resource_dir}/icon_${side}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${LARKSPIN_CONVERT} ${skin_extra}/icon_${side}.tga PNG32:${png}
    DEPENDS ${skin_extra}/icon_${side}.tga VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${resource_dir}/larkspin.ico
  COMMAND ${LARKSPIN_ICOTOOL} --create --output=${resource_dir}/larkspin.ico ${icon_pngs}
  DEPENDS ${icon_pngs}
  COMMENT "Making the program icon" VERBATIM)
add_custom_command(OUTPUT ${resource_dir}/hand.cur
  COMMAND ${LARKSPIN_CONVERT} ${skin_extra}/cursor_hand.tga PNG32:${resource_dir}/cursor_hand.png
  COMMAND ${LARKSPIN_ICOTOOL} --create --cursor --hotspot-x=5 --hotspot-y=2
          --output=${resource_dir}/hand.cur ${resource_dir}/cursor_hand.png
  DEPENDS ${skin_extra}/cursor_hand.tga
  COMMENT "Making the hand cursor" VERBATIM)

configure_file(${win32_dir}/Program.rc.in ${resource_dir}/Program.rc @ONLY)
configure_file(${win32_dir}/larkspin.manifest ${resource_dir}/larkspin.manifest COPYONLY)
add_library(larkspin_program_resources OBJECT ${resource_dir}/Program.rc)
set_source_files_properties(${resource_dir}/Program.rc PROPERTIES
  OBJECT_DEPENDS "${resource_dir}/larkspin.ico;${resource_dir}/hand.cur;${resource_dir}/larkspin.manifest")
