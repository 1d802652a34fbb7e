# The sanitizer build (option VANTREL_SANITIZE): AddressSanitizer with leak detection and UBSan on
# everything compiled here, ours and Yoga, so that the script runner is checked whole, from the
# bridges that scripts call down to the layout nodes. System libraries stay as installed.
#
# It builds only the tests that carry the label "sanitize" (engine cores and parsers) or "script"
# (they run scripts, see vantrel_test) and runs each through sanitizers/run_test.sh, which fails a
# test on any report of the test or of a process it starts.

# Kept for vantrel_library's SANITIZE keyword; the flags below reach every target.
add_library(vantrel_sanitize INTERFACE)

if(NOT VANTREL_SANITIZE)
  return()
endif()

set(VANTREL_SANITIZER_RUN "${CMAKE_CURRENT_LIST_DIR}/sanitizers/run_test.sh")
# The optimisation level comes after the build type's own. Line tables only, as in the main
# build, keep the build small.
# GCC's may-be-uninitialized analysis is unreliable on instrumented code (it warned inside
# std::variant), so that one warning is off here; the main build keeps it.
set(VANTREL_SANITIZE_OPTIMIZATION "-O1" CACHE STRING "Optimisation level of the sanitizer build")
add_compile_options(${VANTREL_SANITIZE_OPTIMIZATION} -g1 -fsanitize=address,undefined
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-maybe-uninitialized)
add_link_options(-fsanitize=address,undefined)
