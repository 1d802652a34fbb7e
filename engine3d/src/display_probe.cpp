#include "display_probe.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <string_view>

namespace creator3d {

DisplayProbe probeDisplay() {
  DisplayProbe probe;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return probe;
  probe.opens = true;
  // GLX_MESA_query_renderer answers without a context; drivers without it count as accelerated.
  const auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  const bool hasQuery = extensions != nullptr && std::string_view(extensions).find("GLX_MESA_query_renderer") !=
                                                     std::string_view::npos;
  unsigned int accelerated = 1;
  if (query != nullptr && hasQuery &&
      query(display, DefaultScreen(display), 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated)) {
    probe.softwareRenderer = accelerated == 0;
  }
  XCloseDisplay(display);
  return probe;
}

}  // namespace creator3d
