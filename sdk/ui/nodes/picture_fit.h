#pragma once
// What the image and video nodes share: the size a picture measures at in the space the layout
// offers, and drawing a picture fitted into a view by a contents gravity.

#include "platform/view/geometry.h"
#include "platform/view/image.h"
#include "platform/view/layer.h"

typedef struct _cairo cairo_t;

namespace vantrel {

// `content` scaled to fit `width` x `height`, never enlarged. A side that is not a number (the
// layout's undefined side) or infinite leaves that axis unconstrained. Content with a side not
// above 0, or not finite, measures 0 x 0.
platform::view::Size fittedSize(platform::view::Size content, double width, double height);

// Draws `image`, which stands for `size` points, into `bounds` (0, 0, w, h) as `gravity` places
// it, clipped to the bounds. Nothing for a null image or an empty size.
void drawPicture(cairo_t* cr, const platform::view::Image& image, platform::view::Size size,
                 platform::view::ContentsGravity gravity, platform::view::Size bounds);

}  // namespace vantrel
