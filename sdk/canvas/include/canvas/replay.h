#pragma once
// Replays a command stream onto a bitmap drawn at `scale` pixels per point.

#include "canvas/command_stream.h"

#include <cairo.h>

namespace vantrel::canvas {

class FontCache;
class SurfaceTable;
class TextRenderer;

struct ReplayServices {
  const SurfaceTable& surfaces;  // for draw image
  FontCache& fonts;
  TextRenderer& text;
};

// Ends at the first invalid opcode or integer operand, or at an instruction cut short by the
// end of the stream; what was drawn until then stays.
void replay(cairo_surface_t* bitmap, double scale, const CommandStream& stream, ReplayServices& services);

}  // namespace vantrel::canvas
