/*
 * Library loading is tied to the display: a missing library closes the display again, so opens()
 * reports both outcomes, and the GLX renderer query only runs when both succeeded.
 * engineLibrariesLoad loads the GL group only for the OpenGL backend and the Filament group in
 * every case, and prints the failing load's message.
 */
#include "display_probe.h"

#include "lazy/vantrel_lazy_filament.h"
#include "lazy/vantrel_lazy_gl.h"
#include "platform/print_line.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace creator3d {

bool engineLibrariesLoad(bool openGl) {
  std::string error;
  if ((openGl && !vantrel_lazy_load(vantrel_lazy_gl_group, &error)) ||
      !vantrel_lazy_load(vantrel_lazy_filament_group, &error)) {
    platform::printLine("[creator-gl] " + error);
    return false;
  }
  return true;
}

DisplayProbe::DisplayProbe() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  if (!engineLibrariesLoad(true)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  // GLX_MESA_query_renderer answers without a context; drivers without it count as accelerated.
  const auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  const char* extensions = glXQueryExtensionsString(display_, DefaultScreen(display_));
  const bool hasQuery = extensions != nullptr && std::string_view(extensions).find("GLX_MESA_query_renderer") !=
                                                     std::string_view::npos;
  // Starts at 1 so that a missing extension or a query that reports failure leaves
  // softwareRenderer_ false.
  unsigned int accelerated = 1;
  if (query != nullptr && hasQuery &&
      query(display_, DefaultScreen(display_), 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated)) {
    softwareRenderer_ = accelerated == 0;
  }
}

DisplayProbe::~DisplayProbe() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

}  // namespace creator3d
