/*
 * Reads the X display name from DISPLAY and tests, once, whether that display opens, caching the
 * answer in checked_.
 */
#include "viewer/graphics_device.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace vantrel {

GraphicsDevice GraphicsDevice::systemDefault() {
  GraphicsDevice device;
  const char* name = std::getenv("DISPLAY");
  if (name != nullptr) device.displayName_ = name;
  return device;
}

bool GraphicsDevice::hasDisplay() const {
  // Only the first call opens and closes a connection; later calls return the cached answer, even
  // if the display has gone since.
  if (checked_ < 0) {
    checked_ = 0;
    if (!displayName_.empty()) {
      Display* display = XOpenDisplay(displayName_.c_str());
      if (display != nullptr) {
        XCloseDisplay(display);
        checked_ = 1;
      }
    }
  }
  return checked_ == 1;
}

std::string GraphicsDevice::missingDisplayMessage() const {
  if (displayName_.empty()) return "Vantrel: no display (DISPLAY is not set); OpenGL rendering is unavailable";
  return "Vantrel: cannot open display " + displayName_ + "; OpenGL rendering is unavailable";
}

}  // namespace vantrel
