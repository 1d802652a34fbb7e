# vantrel_library(NAME SOURCES ... [LIBS ...] [SANITIZE])
#   A static library of ours with the project's warnings. SANITIZE marks the engine cores and
#   parsers, which get AddressSanitizer and UBSan when VANTREL_SANITIZE is on.
function(vantrel_library name)
  cmake_parse_arguments(ARG "SANITIZE" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE vantrel_warnings)
  if(ARG_SANITIZE)
    target_link_libraries(${name} PUBLIC vantrel_sanitize)
  endif()
endfunction()

# vantrel_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [SANITIZE])
#   A GoogleTest executable whose cases CTest discovers. Label "display" marks tests that need
#   an X display (the test command starts Xvfb); SANITIZE adds the label "sanitize", the set
#   that the sanitizer build runs.
function(vantrel_test name)
  cmake_parse_arguments(ARG "SANITIZE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                        vantrel_warnings)
  set(labels ${ARG_LABELS})
  if(ARG_SANITIZE)
    target_link_libraries(${name} PRIVATE vantrel_sanitize)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY VANTREL_SANITIZE_TESTS ${name})
  endif()
  # Tests on the X display share its pointer and keyboard focus: a window opened by one would
  # take the events another injects, so they run one at a time.
  set(lock)
  if("display" IN_LIST labels)
    set(lock RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES LABELS "${labels}" ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()
