# Warnings every target of ours builds with; third-party targets do not get them.
add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(DEFINED ENV{CI})
  target_compile_options(vantrel_warnings INTERFACE -Werror)
endif()
