# vantrel_lazy_libraries(TARGET HEADERS <targets>... LIBRARIES <names>... [SYMBOLS <regex>]
#                        [EXCLUDE <regex>])
#   An interface target for system libraries that only some apps use (3D, media, network): it
#   carries the include directories and compile options of the HEADERS targets and, in place of
#   the libraries (each found as lib<name>.so), static stubs for the functions they export whose
#   names match SYMBOLS (default: every C function). The first call of any stub loads all of the
#   libraries (dlopen) and binds every stub to its function (platform/lazy); until then the
#   process maps none of them nor what they need. Stubs are made on x86-64; elsewhere the
#   libraries are linked as usual.
#   The group is the LazyLibrary <TARGET>_group, declared by the header "lazy/<TARGET>.h": code
#   that can go on without the libraries calls vantrel_lazy_load(<TARGET>_group) before its first
#   use, so that a missing library is an error it reports instead of the end of the process.
#   C++ libraries need SYMBOLS limited to their own namespaces: functions of other namespaces
#   they export (instances of standard templates) are the code's own too. Exported data
#   (variables, vtables, type information) cannot be stubbed: code that refers to it fails to
#   link. EXCLUDE names functions left unstubbed (those the code defines itself).
set(VANTREL_LAZY_STUB_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/lazy_stub.cmake")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(VANTREL_LAZY_STUBS ON)
  enable_language(ASM)
else()
  set(VANTREL_LAZY_STUBS OFF)
endif()

function(vantrel_lazy_libraries target)
  cmake_parse_arguments(ARG "" "SYMBOLS;EXCLUDE" "HEADERS;LIBRARIES" ${ARGN})
  if(NOT ARG_SYMBOLS)
    set(ARG_SYMBOLS "^([A-Za-z]|_[^Z])")
  endif()
  add_library(${target} INTERFACE)
  # Read here: imported targets may be visible in this folder only.
  foreach(headers IN LISTS ARG_HEADERS)
    get_target_property(directories ${headers} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(options ${headers} INTERFACE_COMPILE_OPTIONS)
    if(directories)
      target_include_directories(${target} SYSTEM INTERFACE ${directories})
    endif()
    if(options)
      target_compile_options(${target} INTERFACE ${options})
    endif()
  endforeach()
  set(paths)
  set(sonames)
  foreach(name IN LISTS ARG_LIBRARIES)
    string(MAKE_C_IDENTIFIER "${name}" id)
    find_library(VANTREL_LAZY_${id}_PATH NAMES ${name} REQUIRED)
    set(path "${VANTREL_LAZY_${id}_PATH}")
    list(APPEND paths "${path}")
    if(VANTREL_LAZY_STUBS)
      execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${path}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
      if(failed OR NOT dynamic MATCHES "SONAME +([^\n ]+)")
        message(FATAL_ERROR "no SONAME in ${path}")
      endif()
      list(APPEND sonames "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(header "${CMAKE_BINARY_DIR}/lazy/include/lazy/${target}.h")
  file(CONFIGURE OUTPUT "${header}" CONTENT "#pragma once
// The lazily loaded group ${target} (${ARG_LIBRARIES}): written by cmake/VantrelLazyLibraries.cmake.
#include \"platform/lazy_library.h\"
extern \"C\" LazyLibrary ${target}_group;
")
  target_include_directories(${target} INTERFACE "${CMAKE_BINARY_DIR}/lazy/include")
  if(NOT VANTREL_LAZY_STUBS)
    # Linked as usual: the group counts as loaded.
    set(group "${CMAKE_BINARY_DIR}/lazy/${target}_group.cpp")
    file(CONFIGURE OUTPUT "${group}" CONTENT "#include \"lazy/${target}.h\"
static char loaded;
LazyLibrary ${target}_group = {\"\", \"\", nullptr, 0, &loaded};
")
    add_library(${target}_stubs STATIC "${group}")
    target_include_directories(${target}_stubs PRIVATE "${CMAKE_BINARY_DIR}/lazy/include")
    target_link_libraries(${target}_stubs PUBLIC vantrel_lazy_loader)
    target_link_libraries(${target} INTERFACE ${target}_stubs ${paths})
    return()
  endif()
  set(stub "${CMAKE_BINARY_DIR}/lazy/${target}.S")
  add_custom_command(
    OUTPUT "${stub}"
    COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} "-DLIBRARIES=${paths}" "-DSONAMES=${sonames}"
            "-DSYMBOLS=${ARG_SYMBOLS}" "-DEXCLUDE=${ARG_EXCLUDE}" "-DGROUP=${target}_group" "-DOUT=${stub}"
            -P "${VANTREL_LAZY_STUB_SCRIPT}"
    DEPENDS ${paths} "${VANTREL_LAZY_STUB_SCRIPT}"
    COMMENT "Stubs loading ${sonames} on first call"
    VERBATIM)
  add_library(${target}_stubs STATIC "${stub}")
  target_link_libraries(${target}_stubs PUBLIC vantrel_lazy_loader)
  target_link_libraries(${target} INTERFACE ${target}_stubs)
endfunction()
