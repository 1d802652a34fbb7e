// Settings the frame driver and the view write: viewport, density, clear colour, filtering.
#include "c2d.h"
#include "change_count.h"
#include "tables.h"

using namespace engine2d;

extern "C" {

void c2dSetViewport(int32_t widthPx, int32_t heightPx) {
  noteChange();
  g_viewportW = widthPx < 1 ? 1 : widthPx;
  g_viewportH = heightPx < 1 ? 1 : heightPx;
}

void c2dSetDensity(float pixelsPerPoint) {
  noteChange();
  g_density = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
}

void c2dSetClearColor(float r, float g, float b, float a) {
  noteChange();
  g_clearColor[0] = r;
  g_clearColor[1] = g;
  g_clearColor[2] = b;
  g_clearColor[3] = a;
}

// The renderer reads the flag when it makes its sampler.
void c2dSetDefaultFilter(bool linear) {
  noteChange();
  g_linearFilter = linear;
}

}  // extern "C"
