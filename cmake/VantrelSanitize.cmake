# The sanitizer build (option VANTREL_SANITIZE): AddressSanitizer with leak detection and UBSan on
# everything compiled here, ours and Yoga, so that the script runner is checked whole, from the
# bridges that scripts call down to the layout nodes. System libraries stay as installed.
#
# It builds and lists only the tests labelled "sanitize" (engine cores and parsers) and those that
# run scripts (see vantrel_test), and runs each through sanitizers/run_test.sh, which fails a test
# on any report of the test or of a process it starts.

# Kept for vantrel_library's SANITIZE keyword; the flags below reach every target.
add_library(vantrel_sanitize INTERFACE)

if(NOT VANTREL_SANITIZE)
  return()
endif()

set(VANTREL_SANITIZER_RUN "${CMAKE_CURRENT_LIST_DIR}/sanitizers/run_test.sh")
# The Debug build's -O0 stays: against -O1 it compiled in two thirds of the time, while the script
# suites ran about a fifth slower, as most of their time goes to JavaScriptCore, Mesa and
# Filament, which are not instrumented. Line tables only, as in the main build, keep it small.
# Undefined behaviour traps where it happens, and ASan reports the trap (SIGILL) with its stack:
# GCC's UBSan runtime, a library of its own beside ASan's, writes to standard error whatever
# log_path says, where a report of a runner started by a test is never seen.
add_compile_options(-g1 -fsanitize=address,undefined -fsanitize-undefined-trap-on-error
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# Every executable keeps its libraries loaded (sanitizers/keep_libraries.c): its dlclose is the one
# the libraries call.
function(_vantrel_keep_libraries_loaded dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/sanitizers/keep_libraries.c")
      target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=dlclose")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vantrel_keep_libraries_loaded("${sub}")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vantrel_keep_libraries_loaded "${CMAKE_SOURCE_DIR}")
