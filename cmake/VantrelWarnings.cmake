# Warnings every target of ours builds with; third-party targets do not get them.
add_library(vantrel_warnings INTERFACE)
# Two are C++'s alone: a C file (the sanitizer build adds one to every executable) would be
# warned that they do not apply.
target_compile_options(vantrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Wcast-align
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual> -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(DEFINED ENV{CI})
  target_compile_options(vantrel_warnings INTERFACE -Werror)
endif()
