#pragma once
// Shape construction shared by the shape builders, the one-call bodies and characters. Internal.

#include "physics_state.h"

namespace creator3d::physics {

// Each answers nothing without an engine, for a non-finite size or for a size refused as the
// builders of creator3d.h describe.
ShapeRef makeBox(float hx, float hy, float hz);
ShapeRef makeSphere(float radius);
ShapeRef makeCylinder(float halfHeight, float radius);
ShapeRef makeCapsule(float halfHeight, float radius);
// The shape registered under the id, or nothing.
ShapeRef shapeAt(ShapeId id);

}  // namespace creator3d::physics
