# vantrel_library(NAME SOURCES ... [LIBS ...] [SANITIZE])
#   A static library of ours with the project's warnings. SANITIZE marks the engine cores and
#   parsers; the sanitizer build instruments every library (VantrelSanitize.cmake).
function(vantrel_library name)
  cmake_parse_arguments(ARG "SANITIZE" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE vantrel_warnings)
  if(ARG_SANITIZE)
    target_link_libraries(${name} PUBLIC vantrel_sanitize)
  endif()
endfunction()

# vantrel_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [SANITIZE] [SCRIPTS])
#   A GoogleTest executable whose cases CTest discovers, with the test resource folder
#   (testResourceFolder(), tests/CMakeLists.txt). Label "display" marks tests that need
#   an X display (the test command starts Xvfb). The sanitizer build builds and lists only two
#   sets: SANITIZE adds the label "sanitize" (engine cores and parsers); the other set is the tests
#   that run scripts: those that start the headless runner through vantrel_test_runner, those
#   that run script worlds of their own (they link vantrel_sdk or vantrel_app_common), and those
#   that say SCRIPTS (they start the runner or the application some other way). A test has one
#   label at most: CMake 3.25 loses every label after the first of a discovered test.
function(vantrel_test name)
  cmake_parse_arguments(ARG "SANITIZE;SCRIPTS" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                        vantrel_test_resources vantrel_warnings)
  set(labels ${ARG_LABELS})
  if(ARG_SANITIZE)
    target_link_libraries(${name} PRIVATE vantrel_sanitize)
    list(APPEND labels sanitize)
  endif()
  foreach(scripting vantrel_test_runner vantrel_sdk vantrel_app_common)
    if(scripting IN_LIST ARG_LIBS)
      set(ARG_SCRIPTS TRUE)
    endif()
  endforeach()
  if(ARG_SANITIZE OR ARG_SCRIPTS)
    set_property(GLOBAL APPEND PROPERTY VANTREL_SANITIZE_TESTS ${name})
  elseif(VANTREL_SANITIZE)
    return()
  endif()
  if(VANTREL_SANITIZE)
    # Discovery and every case run through the report check.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR "${VANTREL_SANITIZER_RUN}")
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
