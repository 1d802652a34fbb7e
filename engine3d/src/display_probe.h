#pragma once
// What the X display offers the OpenGL backend, asked before the engine is built: Debian's
// Filament ends the process when its GLX platform finds no display.

namespace creator3d {

struct DisplayProbe {
  bool opens = false;            // $DISPLAY names a display that opens
  bool softwareRenderer = false;  // Mesa reports an unaccelerated (software) renderer
};

DisplayProbe probeDisplay();

}  // namespace creator3d
