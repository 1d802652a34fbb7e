// Rays against single colliders in their own space: tables of slab and sphere cases.
#include "pick/pick_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace creator3d {
namespace {

using filament::math::float3;

// This is the expected t for a miss. No case expects a negative distance, so -1 cannot clash with
// a hit.
constexpr float kMiss = -1;

struct BoxCase {
  const char* what;
  float3 origin, direction, centre, half;
  // t is measured in multiples of the direction, not in world length.
  float t;  // kMiss for none
};

TEST(SlabTest, AnswersTheEntryDistanceAhead) {
  // Half extents of 0.5 make a unit box about the centre.
  const float3 unit{0.5f, 0.5f, 0.5f};
  const BoxCase cases[] = {
      {"unit box from +z", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, unit, 4.5f},
      {"from the centre (inside misses)", {0, 0, 0}, {0, 0, -1}, {0, 0, 0}, unit, kMiss},
      {"from just inside a face", {0, 0, 0.49f}, {0, 0, -1}, {0, 0, 0}, unit, kMiss},
      {"pointing away", {0, 0, 5}, {0, 0, 1}, {0, 0, 0}, unit, kMiss},
      {"the box behind the origin", {0, 0, -5}, {0, 0, -1}, {0, 0, 0}, unit, kMiss},
      {"a direction of length 2 halves t", {0, 0, 5}, {0, 0, -2}, {0, 0, 0}, unit, 2.25f},
      {"an off-centre box", {0, 0, 5}, {0, 0, -1}, {0, 0, -3}, {1, 1, 2}, 6},
      {"an oblique ray through a corner region", {-4, -4, 5}, {1, 1, -1}, {0, 0, 0}, {1, 1, 1}, 4},
      {"an oblique ray passing beside", {-4, 4, 5}, {1, 1, -1}, {0, 0, 0}, {1, 1, 1}, kMiss},
      // Parallel to x and y: the origin must lie within the box on those axes.
      {"parallel, origin inside on both axes", {0.4f, -0.4f, 5}, {0, 0, -1}, {0, 0, 0}, unit, 4.5f},
      {"parallel, origin on the boundary", {0.5f, 0, 5}, {0, 0, -1}, {0, 0, 0}, unit, 4.5f},
      {"parallel, origin beside the box on x", {3, 0, 5}, {0, 0, -1}, {0, 0, 0}, unit, kMiss},
      {"parallel, origin above the box on y", {0, -0.6f, 5}, {0, 0, -1}, {0, 0, 0}, unit, kMiss},
      {"no direction at all", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, unit, kMiss},
      {"a flat box is a plane", {0, 0, 5}, {0, 0, -1}, {0, 0, 1}, {1, 1, 0}, 4},
      {"negative half extents span the same box", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, 4.5f},
      {"negative half extents, parallel beside", {3, 0, 5}, {0, 0, -1}, {0, 0, 0}, {-0.5f, -0.5f, -0.5f}, kMiss},
      {"a non-finite direction", {0, 0, 5}, {NAN, 0, -1}, {0, 0, 0}, unit, kMiss},
  };
  // From z 5, the face at z 0.5 is 4.5 away; with direction (0, 0, -2) that same face is 2.25
  // steps away. The oblique ray from (-4, -4, 5) enters the x and y slabs at t 3 and the z slab at
  // t 4, and first leaves at t 5, so it hits at 4.
  for (const BoxCase& c : cases) {
    const std::optional<float> t = rayHitsBox(c.origin, c.direction, c.centre, c.half);
    if (c.t == kMiss) {
      // value_or(0) only feeds the message, so an unwanted hit prints its t.
      EXPECT_FALSE(t.has_value()) << c.what << ": hit at " << t.value_or(0);
    } else {
      // A missing hit stops the test here, so later cases go unchecked.
      ASSERT_TRUE(t.has_value()) << c.what;
      EXPECT_NEAR(*t, c.t, 1e-5) << c.what;
    }
  }
}

struct SphereCase {
  const char* what;
  float3 origin, direction, centre;
  float radius;
  float t;
};

TEST(SphereTest, AnswersTheNearerCrossingAheadOrTheExitFromInside) {
  const SphereCase cases[] = {
      {"unit sphere from +z", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 4},
      {"from the centre: where it leaves", {0, 0, 0}, {0, 0, -1}, {0, 0, 0}, 1, 1},
      {"from inside, off centre", {0, 0, 0.5f}, {0, 0, -1}, {0, 0, 0}, 1, 1.5f},
      {"pointing away", {0, 0, 5}, {0, 0, 1}, {0, 0, 0}, 1, kMiss},
      {"behind the origin", {0, 0, -5}, {0, 0, -1}, {0, 0, 0}, 1, kMiss},
      {"passing beside", {2, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, kMiss},
      {"grazing", {1, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, 5},
      {"a direction of length 2 halves t", {0, 0, 5}, {0, 0, -2}, {0, 0, 0}, 1, 2},
      {"an off-centre sphere", {0, 0, 5}, {0, 0, -1}, {0, 3, -5}, 5, 6},
      {"a negative radius is its size", {0, 0, 5}, {0, 0, -1}, {0, 0, 0}, -1, 4},
      {"no direction at all", {0, 0, 5}, {0, 0, 0}, {0, 0, 0}, 1, kMiss},
      {"a non-finite origin", {NAN, 0, 5}, {0, 0, -1}, {0, 0, 0}, 1, kMiss},
  };
  // The off-centre sphere at (0, 3, -5) with radius 5 lies 3 off the ray, which leaves a half
  // chord of 4. Its crossings are at z -1 and z -9, and the nearer one is 6 from z 5. From inside
  // at z 0.5, only the exit at z -1 lies ahead, 1.5 away.
  for (const SphereCase& c : cases) {
    const std::optional<float> t = rayHitsSphere(c.origin, c.direction, c.centre, c.radius);
    if (c.t == kMiss) {
      EXPECT_FALSE(t.has_value()) << c.what << ": hit at " << t.value_or(0);
    } else {
      ASSERT_TRUE(t.has_value()) << c.what;
      // Grazing at x 1 touches the unit sphere at z 0, giving t 5 within the 1e-5 tolerance.
      EXPECT_NEAR(*t, c.t, 1e-5) << c.what;
    }
  }
}

}  // namespace
}  // namespace creator3d
