#pragma once
// The fixed-function state the sprite pipeline draws with. Call with the owning context current.

namespace platform::gl {

// Straight-alpha blending (colour = src × src alpha + dst × (1 − src alpha), alpha = src + dst ×
// (1 − src alpha)), depth compare always without writes, no culling, every channel written.
void applySpriteDrawState();

}  // namespace platform::gl
