/*
 * Builds the boxes that Box2D's broad phase would give a shape, and tallies how many existing
 * boxes overlap one box. fattenedBox is the box of a newly put shape; movedBox is the box a moving
 * proxy is moved to; proxyStays says whether the old box is kept. PairTally adds up overlapping
 * area and pair count until the box is crowded or its pairs pass the limit, and tallyWorld uses
 * its add result to stop the tree query early.
 */
#include "physics_proxies.h"

#include <algorithm>

#include "physics_crowding.h"

namespace engine2d {

b2AABB fattenedBox(const b2Shape& shape, const b2Transform& xf) {
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
  box.lowerBound -= margin;
  box.upperBound += margin;
  return box;
}

b2AABB movedBox(const b2AABB& swept, const b2Vec2& displacement) {
  const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
  // Example with the 0.1 m extension and a multiplier of 4: a sweep over (0,0)-(1,1) moving by
  // (0.5,-0.2) gives x -0.1..3.1 and y -0.9..1.1.
  b2AABB box{swept.lowerBound - margin, swept.upperBound + margin};
  // Stretched ahead of the move, as Box2D predicts it.
  const b2Vec2 ahead = b2_aabbMultiplier * displacement;
  (ahead.x < 0 ? box.lowerBound.x : box.upperBound.x) += ahead.x;
  (ahead.y < 0 ? box.lowerBound.y : box.upperBound.y) += ahead.y;
  return box;
}

bool proxyStays(const b2AABB& now, const b2AABB& swept, const b2AABB& moved) {
  if (!now.Contains(swept)) return false;
  // A box left much larger than the new one (a fast shape that slowed down) is shrunk.
  const b2Vec2 margin(4 * b2_aabbExtension, 4 * b2_aabbExtension);
  const b2AABB huge{moved.lowerBound - margin, moved.upperBound + margin};
  return huge.Contains(now);
}

namespace {
double areaOf(const b2AABB& box) {
  return static_cast<double>(box.upperBound.x - box.lowerBound.x) * (box.upperBound.y - box.lowerBound.y);
}
}  // namespace

// The depth limit is in summed overlap area; a 1 m by 1 m box is crowded past 32 m².
PairTally::PairTally(const b2AABB& box, int64_t pairLimit)
    : box_(box), pairLimit_(pairLimit), depthLimit_(kMaxDepth * areaOf(box)) {}

bool PairTally::add(const b2AABB& other) {
  if (!b2TestOverlap(box_, other)) return true;
  const float w = std::min(box_.upperBound.x, other.upperBound.x) - std::max(box_.lowerBound.x, other.lowerBound.x);
  const float h = std::min(box_.upperBound.y, other.upperBound.y) - std::max(box_.lowerBound.y, other.lowerBound.y);
  // Boxes that only touch have zero width or height, so they count as a pair but add no area.
  if (w > 0 && h > 0) covered_ += static_cast<double>(w) * h;
  ++pairs_;
  if (covered_ > depthLimit_) crowded_ = true;
  // Returning false makes the tree query stop.
  return !decided();
}

}  // namespace engine2d
