# The skin of the Windows and the portable build comes from a native build of
# this same tree: its generator and larkspin-kit run on the build machine and
# leave data.pak and the icon and cursor pictures, which are copied to where
# the rest of the build expects them (data.pak and skin/extra/ at the top of
# the build folder), under the same target name as in a native build:
# larkspin_skin_pak.
#
# LARKSPIN_HOST_BUILD names a native build folder that has them already
# (scripts/test.sh passes build/); otherwise one is made in host/.
set(LARKSPIN_HOST_BUILD "" CACHE PATH
    "A native build folder of this tree to take data.pak and skin/extra from; empty builds one in host/")

set(host_files data.pak skin/extra/icon_48.tga skin/extra/icon_32.tga skin/extra/icon_16.tga
    skin/extra/cursor_hand.tga)
if(LARKSPIN_HOST_BUILD)
  set(LARKSPIN_HOST_DIR ${LARKSPIN_HOST_BUILD})
  add_custom_target(larkspin_host_tools)
else()
  include(ExternalProject)
  set(LARKSPIN_HOST_DIR ${CMAKE_BINARY_DIR}/host)
  set(host_byproducts "")
  foreach(file IN LISTS host_files)
    list(APPEND host_byproducts ${LARKSPIN_HOST_DIR}/${file})
  endforeach()
  ExternalProject_Add(larkspin_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${LARKSPIN_HOST_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DLARKSPIN_BUILD_TESTS=OFF -DLARKSPIN_BUILD_BENCH=OFF
               -DLARKSPIN_WERROR=${LARKSPIN_WERROR} -DLARKSPIN_CCACHE=${LARKSPIN_CCACHE}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${LARKSPIN_HOST_DIR} --target larkspin_skin_pak
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_byproducts})
endif()

set(skin_outputs "")
set(copy_commands "")
foreach(file IN LISTS host_files)
  list(APPEND skin_outputs ${CMAKE_BINARY_DIR}/${file})
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LARKSPIN_HOST_DIR}/${file}
       ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_command(
  OUTPUT ${skin_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skin/extra
  ${copy_commands}
  DEPENDS larkspin_host_tools ${LARKSPIN_HOST_DIR}/data.pak
  COMMENT "Taking the skin from the native build"
  VERBATIM)
add_custom_target(larkspin_skin_pak ALL DEPENDS ${skin_outputs})
