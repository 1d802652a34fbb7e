// Where a sprite lies in its entity's local space, shared by picking and drawing.
#pragma once

#include "tables.h"

namespace engine2d {

// A w × h sprite with anchor (ax, ay) spans x from -ax·w to (1-ax)·w and y from ay·h (top edge)
// down to -(1-ay)·h (bottom edge): anchor (0, 0) hangs the sprite below and right of the
// entity's position.
struct SpriteRect {
  float x0, x1, yTop, yBottom;
};

inline SpriteRect spriteLocalRect(const Entity2D& e) {
  return SpriteRect{-e.anchorX * e.width, (1.0f - e.anchorX) * e.width, e.anchorY * e.height,
                    -(1.0f - e.anchorY) * e.height};
}

}  // namespace engine2d
