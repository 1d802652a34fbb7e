// Settings the frame driver and the view write: viewport, density, clear colour, filtering.
#include "c2d.h"
#include "tables.h"

using namespace engine2d;

extern "C" {

void c2dSetViewport(int32_t widthPx, int32_t heightPx) {
  g_viewportW = widthPx < 1 ? 1 : widthPx;
  g_viewportH = heightPx < 1 ? 1 : heightPx;
}

void c2dSetDensity(float pixelsPerPoint) { g_density = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f; }

void c2dSetClearColor(float r, float g, float b, float a) {
  g_clearColor[0] = r;
  g_clearColor[1] = g;
  g_clearColor[2] = b;
  g_clearColor[3] = a;
}

// The renderer reads the flag when it makes its sampler.
void c2dSetDefaultFilter(bool linear) { g_linearFilter = linear; }

}  // extern "C"
