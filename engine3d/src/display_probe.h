#pragma once
// What the X display offers the OpenGL backend, asked before the engine is built: Debian's
// Filament ends the process when its GLX platform finds no display.

struct _XDisplay;

namespace creator3d {

// Loads the lazily bound libraries the engine calls (Filament's, and GL's for the OpenGL
// backend) before their first use; false, with a "[creator-gl] cannot load ..." line, when one
// is missing, so that the engine is refused instead of the process ending.
bool engineLibrariesLoad(bool openGl);

// Holds its connection until destroyed: an X server that resets (or ends) when its last client
// leaves must still be there when the engine opens its own connection, so the probe lives until
// the engine has been built. Once the display opens it loads the engine's libraries
// (engineLibrariesLoad), and keeps no display when they cannot be loaded.
class DisplayProbe {
 public:
  DisplayProbe();
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  bool opens() const { return display_ != nullptr; }          // $DISPLAY names a display that opens
  bool softwareRenderer() const { return softwareRenderer_; }  // Mesa reports an unaccelerated renderer

 private:
  _XDisplay* display_ = nullptr;
  bool softwareRenderer_ = false;
};

}  // namespace creator3d
