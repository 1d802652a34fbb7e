# Warnings every target of ours builds with; third-party targets do not get them.
add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(DEFINED ENV{CI})
  target_compile_options(vantrel_warnings INTERFACE -Werror)
endif()

# Sanitizers for the engine cores and parsers (option VANTREL_SANITIZE).
add_library(vantrel_sanitize INTERFACE)
if(VANTREL_SANITIZE)
  target_compile_options(vantrel_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(vantrel_sanitize INTERFACE -fsanitize=address,undefined)
endif()
