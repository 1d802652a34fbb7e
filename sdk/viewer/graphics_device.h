#pragma once
// The graphics device that the 2D and 3D bridges and views share: the X display that OpenGL
// renders through. A missing display does not stop the runtime: headless scripts run without
// one, and whatever needs GL asks hasDisplay() first and reports a clear error.

#include <string>

namespace vantrel {

class GraphicsDevice {
 public:
  // The system default device: the display named by $DISPLAY (not yet connected).
  static GraphicsDevice systemDefault();

  const std::string& displayName() const { return displayName_; }
  // Whether the display can be opened; checked once, on first use.
  bool hasDisplay() const;
  // The line to print when GL is asked for without a display.
  std::string missingDisplayMessage() const;

 private:
  std::string displayName_;
  mutable int checked_ = -1;  // -1 not yet, 0 no, 1 yes
};

}  // namespace vantrel
