#include "display_probe.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <string_view>

namespace creator3d {

DisplayProbe::DisplayProbe() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  // GLX_MESA_query_renderer answers without a context; drivers without it count as accelerated.
  const auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  const char* extensions = glXQueryExtensionsString(display_, DefaultScreen(display_));
  const bool hasQuery = extensions != nullptr && std::string_view(extensions).find("GLX_MESA_query_renderer") !=
                                                     std::string_view::npos;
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
