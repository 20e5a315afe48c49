# Every target of ours calls larkspin_warnings(); third-party headers come in
# as system includes and stay quiet.
add_library(larkspin_warnings INTERFACE)
target_compile_options(larkspin_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough)
if(LARKSPIN_WERROR)
  target_compile_options(larkspin_warnings INTERFACE -Werror)
endif()

function(larkspin_warnings target)
  target_link_libraries(${target} PRIVATE larkspin_warnings)
endfunction()
