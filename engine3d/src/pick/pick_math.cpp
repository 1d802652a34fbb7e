#include "pick_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace creator3d {

using filament::math::float3;

namespace {

bool finite(float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::optional<float> rayHitsBox(float3 origin, float3 direction, float3 centre, float3 halfExtents) {
  // A degenerate transform gives non-finite rays; NaN would slip through the comparisons below.
  if (!finite(origin) || !finite(direction)) return std::nullopt;
  float tnear = -std::numeric_limits<float>::infinity();
  float tfar = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float low = centre[axis] - halfExtents[axis];
    const float high = centre[axis] + halfExtents[axis];
    if (direction[axis] == 0) {
      // Otherwise a ray straight down the middle of the view would hit every box beside it.
      if (origin[axis] < std::min(low, high) || origin[axis] > std::max(low, high)) return std::nullopt;
      continue;
    }
    const float t1 = (low - origin[axis]) / direction[axis];
    const float t2 = (high - origin[axis]) / direction[axis];
    tnear = std::max(tnear, std::min(t1, t2));
    tfar = std::min(tfar, std::max(t1, t2));
  }
  // All three axes parallel (no direction) leave the entry point unbounded: no hit.
  if (!std::isfinite(tnear) || !std::isfinite(tfar) || tfar < tnear || tnear < 0) return std::nullopt;
  return tnear;
}

std::optional<float> rayHitsSphere(float3 origin, float3 direction, float3 centre, float radius) {
  const float3 p = origin - centre;
  const float a = dot(direction, direction);
  const float b = 2 * dot(p, direction);
  const float k = dot(p, p) - radius * radius;
  const float disc = b * b - 4 * a * k;
  if (!(disc >= 0) || !(a > 0)) return std::nullopt;
  const float root = std::sqrt(disc);
  const float t1 = (-b - root) / (2 * a);
  const float t2 = (root - b) / (2 * a);
  std::optional<float> t;
  if (t1 > 0 && t2 > 0) {
    t = std::min(t1, t2);
  } else if (t1 > 0) {
    t = t1;
  } else if (t2 > 0) {
    t = t2;
  }
  if (t && !std::isfinite(*t)) return std::nullopt;
  return t;
}

}  // namespace creator3d
