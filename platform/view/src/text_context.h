#pragma once
// What every Pango layout of the view layer shares: one context (no hinting, greyscale
// antialiasing, unhinted metrics) and the font description of a text style.

#include "platform/view/text.h"

#include <pango/pango.h>

namespace platform::view {

PangoContext* sharedTextContext();
// The caller frees the description with pango_font_description_free.
PangoFontDescription* newFontDescription(const TextStyle& style);

}  // namespace platform::view
