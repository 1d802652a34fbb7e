// Convex hulls checked before Box2D sees them: Box2D 2.4 asserts (and so aborts) on a hull it
// cannot build, or quietly puts a default box in its place.
#pragma once

#include <box2d/box2d.h>

namespace engine2d {

// The convex hull of count points (metres), counter-clockwise, into out (room for
// b2_maxPolygonVertices). Points closer than half of Box2D's linear slop are merged and points
// within the linear slop of the line through their neighbours are dropped. Answers the hull's
// point count, or 0 when fewer than 3 points remain, the count is outside 3 .. 8, or the
// enclosed area is too small for Box2D's mass computation.
int computeHull(const b2Vec2* points, int count, b2Vec2* out);

}  // namespace engine2d
