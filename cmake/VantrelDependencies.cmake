# System libraries, found once for every module. scripts/setup installs them all.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(JSC REQUIRED IMPORTED_TARGET GLOBAL javascriptcoregtk-4.1)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET GLOBAL glib-2.0 gobject-2.0 gio-2.0)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET GLOBAL libsoup-3.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET GLOBAL pangocairo pangoft2 fontconfig)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET GLOBAL gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
pkg_check_modules(XML2 REQUIRED IMPORTED_TARGET GLOBAL libxml-2.0)
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET GLOBAL box2d)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET GLOBAL gl x11)
pkg_check_modules(XLIB REQUIRED IMPORTED_TARGET GLOBAL x11)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET GLOBAL egl opengl)

# What only media, network and 3D use is loaded on its first call, so that an app without them
# never maps those libraries or the ones they need (Mesa's driver and LLVM through GL among them).
include(VantrelLazyLibraries)
vantrel_lazy_libraries(vantrel_lazy_gst HEADERS PkgConfig::GST LIBRARIES gstreamer-1.0 gstapp-1.0 gstvideo-1.0)
vantrel_lazy_libraries(vantrel_lazy_soup HEADERS PkgConfig::SOUP LIBRARIES soup-3.0)
# One group for GL: libGL's functions are also libOpenGL's (both dispatch through glvnd).
vantrel_lazy_libraries(vantrel_lazy_gl HEADERS PkgConfig::GL PkgConfig::EGL LIBRARIES GL EGL)
target_link_libraries(vantrel_lazy_gl INTERFACE PkgConfig::XLIB)
# stb is header-only (Debian libstb-dev puts it under /usr/include/stb).
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(vantrel_stb INTERFACE)
target_include_directories(vantrel_stb SYSTEM INTERFACE "${STB_INCLUDE_DIR}")

if(VANTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VANTREL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Yoga 3, from the sources scripts/setup unpacks, built static by its own CMakeLists.txt.
set(VANTREL_YOGA_DIR "${VANTREL_THIRD_PARTY_DIR}/yoga")
if(NOT EXISTS "${VANTREL_YOGA_DIR}/yoga/CMakeLists.txt")
  message(FATAL_ERROR "Yoga sources missing in ${VANTREL_YOGA_DIR}: run scripts/setup")
endif()
add_subdirectory("${VANTREL_YOGA_DIR}/yoga" "${CMAKE_BINARY_DIR}/third_party/yoga" EXCLUDE_FROM_ALL)
set_target_properties(yogacore PROPERTIES SYSTEM ON)
