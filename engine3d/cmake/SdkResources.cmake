# The runtime's resource folder "VantrelSDKResources": compiled materials and the default
# image-based light "ibl.ktx". Built once into a staging folder, then copied beside every
# executable of the project, where the resource lookup finds it.

find_program(VANTREL_MATC matc REQUIRED)
find_program(VANTREL_CMGEN cmgen REQUIRED)

set(VANTREL_SDK_RESOURCES_STAGING "${CMAKE_BINARY_DIR}/engine3d/VantrelSDKResources" CACHE INTERNAL "")
set(staging "${VANTREL_SDK_RESOURCES_STAGING}")
set(resource_files)

# Materials: the layer's own (those the tests draw with go to the test resource folder).
file(GLOB material_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/materials/*.mat")
foreach(source IN LISTS material_sources)
  get_filename_component(name "${source}" NAME_WE)
  set(package "${staging}/${name}.filamat")
  add_custom_command(
    OUTPUT "${package}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${staging}"
    COMMAND "${VANTREL_MATC}" -p desktop -a opengl -o "${package}" "${source}"
    DEPENDS "${source}"
    COMMENT "Compiling material ${name}"
    VERBATIM)
  list(APPEND resource_files "${package}")
endforeach()

# The default image-based light, from an environment the build draws itself.
add_executable(vantrel_make_environment tools/make_environment.cpp)
target_link_libraries(vantrel_make_environment PRIVATE PkgConfig::PNG vantrel_warnings)
set(environment "${CMAKE_CURRENT_BINARY_DIR}/environment.png")
set(ibl_work "${CMAKE_CURRENT_BINARY_DIR}/ibl")
add_custom_command(
  OUTPUT "${staging}/ibl.ktx"
  COMMAND vantrel_make_environment "${environment}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${ibl_work}"
  COMMAND "${VANTREL_CMGEN}" --quiet --format=ktx --size=64 "--deploy=${ibl_work}" "${environment}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${staging}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${ibl_work}/ibl_ibl.ktx" "${staging}/ibl.ktx"
  DEPENDS vantrel_make_environment
  COMMENT "Making the default image-based light ibl.ktx"
  VERBATIM)
list(APPEND resource_files "${staging}/ibl.ktx")

# "uberarchive.bin": the switch that createEngine's "uberarchive" option reads. gltfio 1.9 carries
# its own glTF materials, so the file is a placeholder whose bytes are not used.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/uberarchive.bin" "gltfio 1.9 built-in materials\n")
add_custom_command(
  OUTPUT "${staging}/uberarchive.bin"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${staging}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_BINARY_DIR}/uberarchive.bin" "${staging}/uberarchive.bin"
  DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/uberarchive.bin"
  COMMENT "Placing the glTF material switch uberarchive.bin"
  VERBATIM)
list(APPEND resource_files "${staging}/uberarchive.bin")

add_custom_target(vantrel_sdk_resources ALL DEPENDS ${resource_files})
set_property(GLOBAL PROPERTY VANTREL_SDK_RESOURCE_FILES "${resource_files}")

# Once every folder is read: one copy of the folder per output directory of an executable.
function(_vantrel_collect_executables dir out)
  set(found)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "vantrel_make_environment")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vantrel_collect_executables("${sub}" sub_found)
    list(APPEND found ${sub_found})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_vantrel_place_sdk_resources)
  get_property(files GLOBAL PROPERTY VANTREL_SDK_RESOURCE_FILES)
  _vantrel_collect_executables("${CMAKE_SOURCE_DIR}" executables)
  set(placed_dirs)
  set(counter 0)
  foreach(target IN LISTS executables)
    get_target_property(out_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT out_dir)
      get_target_property(out_dir ${target} BINARY_DIR)
    endif()
    list(FIND placed_dirs "${out_dir}" known)
    if(known EQUAL -1)
      list(APPEND placed_dirs "${out_dir}")
      math(EXPR counter "${counter} + 1")
      set(stamp "${out_dir}/VantrelSDKResources/.copied")
      add_custom_command(
        OUTPUT "${stamp}"
        # Only the current files: the staging folder may keep files the runtime no longer ships.
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${out_dir}/VantrelSDKResources"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}/VantrelSDKResources"
        COMMAND "${CMAKE_COMMAND}" -E copy ${files} "${out_dir}/VantrelSDKResources"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${files}
        VERBATIM)
      add_custom_target(vantrel_sdk_resources_${counter} DEPENDS "${stamp}")
      add_dependencies(vantrel_sdk_resources_${counter} vantrel_sdk_resources)
      set_property(GLOBAL PROPERTY "VANTREL_SDK_COPY_${out_dir}" vantrel_sdk_resources_${counter})
    endif()
    get_property(copy_target GLOBAL PROPERTY "VANTREL_SDK_COPY_${out_dir}")
    add_dependencies(${target} ${copy_target})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _vantrel_place_sdk_resources)
