// Shapes: sizes in world units, refused input (degenerate hulls, short arrays, sizes without
// area, bad surfaces) and the hull check itself.
#include <cmath>
#include <limits>
#include <vector>

#include "physics_fixture.h"
#include "physics/physics_hull.h"

using namespace engine2d;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets a world at 100 units a metre with no gravity and one dynamic body at the origin
// that has no shapes yet.
class PhysicsShapes : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    c2dPhysicsConfigure(0, 0, 100, 4);
    std::tie(entity, body) = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  }
  Entity2DId entity = 0;
  Body2DId body = 0;
};

TEST_F(PhysicsShapes, CircleRadiusComesFirst) {
  // Radius 5 at offset (1, 2): points 4.8 from the centre are inside, 5.3 is outside, and (-4.5,
  // 0) lies about 5.85 away.
  c2dPhysicsAddCircle(body, 5, 1, 2, 1, 0, 0, false);
  ASSERT_EQ(fixtureCount(body), 1);
  EXPECT_EQ(c2dPhysicsOverlapPoint(1 + 4.8f, 2), entity);
  EXPECT_EQ(c2dPhysicsOverlapPoint(1, 2 - 4.8f), entity);
  EXPECT_EQ(c2dPhysicsOverlapPoint(1 + 5.3f, 2), 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(-4.5f, 0), 0);
}

TEST_F(PhysicsShapes, BoxIsCentredAtItsOffset) {
  // Half extents 10 by 4 at (30, -5) cover x 20 to 40 and y -9 to -1, so (30, 0) is just above the
  // top edge.
  c2dPhysicsAddBox(body, 10, 4, 30, -5, 1, 0, 0, false);
  EXPECT_EQ(c2dPhysicsOverlapPoint(39, -8.5f), entity);
  EXPECT_EQ(c2dPhysicsOverlapPoint(21, -1.5f), entity);
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 0), 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(30, 0), 0);
}

TEST_F(PhysicsShapes, CapsuleCoversItsEndsAndItsMiddle) {
  // Ends at (±20, 10) with radius 5: the capsule reaches x -25 to 25 and y 5 to 15; (-24, 14) is
  // about 5.66 from the end centre, so it is outside.
  c2dPhysicsAddCapsule(body, -20, 10, 20, 10, 5, 1, 0, 0, false);
  ASSERT_EQ(fixtureCount(body), 3);
  for (float x : {-24.5f, -20.f, 0.f, 20.f, 24.5f})
    EXPECT_EQ(c2dPhysicsOverlapPoint(x, 10), entity) << x;
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 14.5f), entity);
  EXPECT_EQ(c2dPhysicsOverlapPoint(-24, 14), 0);  // outside the rounded corner
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 16), 0);
}

TEST_F(PhysicsShapes, CapsuleWithoutLengthIsACircle) {
  // Both ends at (3, 3) give one circle fixture instead of three; 7.5 is 4.5 from the centre.
  c2dPhysicsAddCapsule(body, 3, 3, 3, 3, 5, 1, 0, 0, false);
  EXPECT_EQ(fixtureCount(body), 1);
  EXPECT_EQ(c2dPhysicsOverlapPoint(7.5f, 3), entity);
}

TEST_F(PhysicsShapes, DegenerateOrShortPolygonsAddNothing) {
  struct Case {
    const char* name;
    std::vector<float> points;
    int32_t count;
    int64_t length;  // element count handed with the array
  };
  // Nine points are more than the hull check accepts; the hull test's too-many case expects 0 for
  // nine.
  const std::vector<float> nine{0, 0, 10, 0, 20, 5, 25, 15, 20, 25, 10, 30, 0, 30, -5, 20, -5, 10};
  const Case cases[] = {
      {"nine points", nine, 9, 18},
      {"two points", {0, 0, 10, 0}, 2, 4},
      {"negative count", {0, 0, 10, 0, 0, 10}, -3, 6},
      {"three collinear", {0, 0, 10, 10, 20, 20}, 3, 6},
      {"nearly collinear", {0, 0, 100, 0.1f, 200, 0}, 3, 6},
      {"one point thrice", {5, 5, 5, 5, 5, 5}, 3, 6},
      {"four with three equal", {0, 0, 0, 0, 0, 0, 10, 10}, 4, 8},
      {"NaN point", {0, 0, 10, 0, kNaN, 10}, 3, 6},
      {"infinite point", {0, 0, 10, 0, INFINITY, 10}, 3, 6},
      {"count past the array", {0, 0, 10, 0, 0, 10}, 4, 6},
      {"array one short", {0, 0, 10, 0, 0, 10}, 3, 5},
      {"tiny triangle", {0, 0, 0.01f, 0, 0, 0.01f}, 3, 6},
  };
  for (const Case& c : cases) {
    // Every case goes to the same body, so a single accepted case would also raise the count for
    // every case after it.
    c2dPhysicsAddPolygon(body, c.points.data(), c.count, 1, 0.5f, 0, false, c.length);
    EXPECT_EQ(fixtureCount(body), 0) << c.name;
  }
  // A null array with a plausible count and length also adds nothing.
  c2dPhysicsAddPolygon(body, nullptr, 3, 1, 0, 0, false, 6);
  EXPECT_EQ(fixtureCount(body), 0);
}

TEST_F(PhysicsShapes, PolygonTakesTheHullOfItsPoints) {
  // A square listed clockwise with an inner point and a repeated corner.
  const float points[12] = {0, 0, 0, 20, 20, 20, 10, 10, 20, 0, 0, 0};
  c2dPhysicsAddPolygon(body, points, 6, 1, 0.5f, 0, false, 12);
  ASSERT_EQ(fixtureCount(body), 1);
  const auto* shape =
      static_cast<const b2PolygonShape*>(g_physics.bodies[body].body->GetFixtureList()->GetShape());
  // The inner point and the repeated corner are dropped, leaving the square's four corners.
  EXPECT_EQ(shape->m_count, 4);
  // The expected 400 is the 20 by 20 square's area times density 1.
  EXPECT_NEAR(g_physics.bodies[body].body->GetMass(), 400, 0.05f);
  EXPECT_EQ(c2dPhysicsOverlapPoint(19, 1), entity);
  // (21, 10) is one unit past the right edge at x 20.
  EXPECT_EQ(c2dPhysicsOverlapPoint(21, 10), 0);
}

TEST_F(PhysicsShapes, SizesWithoutAreaAndBadSurfacesAddNothing) {
  struct Case {
    const char* name;
    void (*add)(Body2DId);
  };
  const Case cases[] = {
      {"circle radius 0", [](Body2DId b) { c2dPhysicsAddCircle(b, 0, 0, 0, 1, 0, 0, false); }},
      {"circle radius -5", [](Body2DId b) { c2dPhysicsAddCircle(b, -5, 0, 0, 1, 0, 0, false); }},
      {"circle radius NaN", [](Body2DId b) { c2dPhysicsAddCircle(b, kNaN, 0, 0, 1, 0, 0, false); }},
      {"box width 0", [](Body2DId b) { c2dPhysicsAddBox(b, 0, 5, 0, 0, 1, 0, 0, false); }},
      {"box height -1", [](Body2DId b) { c2dPhysicsAddBox(b, 5, -1, 0, 0, 1, 0, 0, false); }},
      {"box hair thin", [](Body2DId b) { c2dPhysicsAddBox(b, 5, 1e-6f, 0, 0, 1, 0, 0, false); }},
      {"box offset NaN", [](Body2DId b) { c2dPhysicsAddBox(b, 5, 5, kNaN, 0, 1, 0, 0, false); }},
      {"negative friction",
       [](Body2DId b) { c2dPhysicsAddBox(b, 5, 5, 0, 0, 1, -0.5f, 0, false); }},
      {"NaN restitution",
       [](Body2DId b) { c2dPhysicsAddCircle(b, 5, 0, 0, 1, 0.5f, kNaN, false); }},
      {"capsule radius 0",
       [](Body2DId b) { c2dPhysicsAddCapsule(b, 0, 0, 10, 0, 0, 1, 0, 0, false); }},
      {"segment without length", [](Body2DId b) { c2dPhysicsAddSegment(b, 4, 4, 4, 4, 0.5f, 0); }},
      {"segment NaN end", [](Body2DId b) { c2dPhysicsAddSegment(b, 0, 0, kNaN, 4, 0.5f, 0); }},
      {"infinite density",
       [](Body2DId b) { c2dPhysicsAddCircle(b, 5, 0, 0, INFINITY, 0, 0, false); }},
      // 1e8 units are 1e6 m at 100 units per metre, past Box2D's far bound.
      {"box far out", [](Body2DId b) { c2dPhysicsAddBox(b, 5, 5, 1e8f, 0, 1, 0, 0, false); }},
      {"huge circle", [](Body2DId b) { c2dPhysicsAddCircle(b, 1e8f, 0, 0, 1, 0, 0, false); }},
      {"segment far out", [](Body2DId b) { c2dPhysicsAddSegment(b, 0, 0, 0, 1e8f, 0.5f, 0); }},
      {"capsule far out",
       [](Body2DId b) { c2dPhysicsAddCapsule(b, 0, 0, -1e8f, 0, 5, 1, 0, 0, false); }},
      // Box2D would centre the inertia of a tiny far circle down to nothing and abort.
      {"tiny circle far away",
       [](Body2DId b) { c2dPhysicsAddCircle(b, 0.01f, 1e6f, 0, 1, 0, 0, false); }},
  };
  // All cases share one body, and the count must still be 0 after each.
  for (const Case& c : cases) {
    c.add(body);
    EXPECT_EQ(fixtureCount(body), 0) << c.name;
  }
}

TEST_F(PhysicsShapes, DenormalDensitiesRadiiAndMassesAddNothing) {
  // Box2D divides by the mass it sums: a mass below the smallest normal float makes its inverse
  // infinite, its centre NaN, and its inertia assert (which aborts the process).
  constexpr float kDenormal = 1e-40f;
  // A unit square: at 1 unit a metre with density 1e-40, its mass is denormal.
  static const float kSquare[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  struct Case {
    const char* name;
    float unitsPerMeter;
    void (*add)(Body2DId);
  };
  const Case cases[] = {
      {"circle of density 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddCircle(b, 1, 0, 0, kDenormal, 0, 0, false); }},
      {"circle of density 1e-40 at 100 units a metre", 100,
       [](Body2DId b) { c2dPhysicsAddCircle(b, 5, 0, 0, kDenormal, 0, 0, false); }},
      {"box of density 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddBox(b, 0.5f, 0.5f, 0, 0, kDenormal, 0, 0, false); }},
      {"capsule of density 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddCapsule(b, -0.5f, 0, 0.5f, 0, 0.5f, kDenormal, 0, 0, false); }},
      {"polygon of density 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddPolygon(b, kSquare, 4, kDenormal, 0, 0, false, 8); }},
      {"sensor of density 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddCircle(b, 1, 0, 0, kDenormal, 0, 0, true); }},
      // Normal as given; 1e-40 in Box2D at a hundredth of a unit a metre.
      {"density denormal once scaled", 0.01f,
       [](Body2DId b) { c2dPhysicsAddCircle(b, 100, 0, 0, 1e-36f, 0, 0, false); }},
      {"circle of radius 1e-38 (1e-40 m)", 100,
       [](Body2DId b) { c2dPhysicsAddCircle(b, 1e-38f, 0, 0, 1, 0, 0, false); }},
      {"capsule of radius 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddCapsule(b, -10, 0, 10, 0, kDenormal, 1, 0, 0, false); }},
      {"capsule without length of radius 1e-40", 1,
       [](Body2DId b) { c2dPhysicsAddCapsule(b, 0, 0, 0, 0, kDenormal, 1, 0, 0, false); }},
  };
  for (const Case& c : cases) {
    // Configured anew for each case at its own scale, with fresh bodies made below.
    c2dPhysicsConfigure(0, -10, c.unitsPerMeter, 4);
    const Body2DId moving = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
    // A static body at x 300 is offered the same shape and must refuse it too.
    const Body2DId still = bodyAt(300, 0, C2D_BODY_STATIC).second;
    c.add(moving);
    EXPECT_EQ(fixtureCount(moving), 0) << c.name;
    c.add(still);
    EXPECT_EQ(fixtureCount(still), 0) << c.name << " on a static body";
    // Stepping afterwards checks that the world still runs with the refusals in place.
    frames(2);
  }
}

TEST_F(PhysicsShapes, ShapesWhoseMassIsNotANormalNumberAddNothingToMovingBodies) {
  // The same check at 1, 100 and 0.01 units a metre, so the mass test must hold however the scale
  // moves the numbers.
  for (const float unitsPerMeter : {1.0f, 100.0f, 0.01f}) {
    c2dPhysicsConfigure(0, -10, unitsPerMeter, 4);
    const Body2DId moving = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
    const Body2DId still = bodyAt(300, 0, C2D_BODY_STATIC).second;
    // Normal numbers whose product is not: 3e-40 in world units at every scale.
    c2dPhysicsAddCircle(moving, 1e-5f, 0, 0, 1e-30f, 0, 0, false);
    EXPECT_EQ(fixtureCount(moving), 0) << unitsPerMeter;
    // A static body has no mass: the same shape is sound there.
    c2dPhysicsAddCircle(still, 1e-5f, 0, 0, 1e-30f, 0, 0, false);
    EXPECT_EQ(fixtureCount(still), 1) << unitsPerMeter;
    frames(2);
    // A light but sound shape goes in, and the body moves with its mass.
    c2dPhysicsAddCircle(moving, 5, 0, 0, 1e-20f, 0, 0, false);
    ASSERT_EQ(fixtureCount(moving), 1) << unitsPerMeter;
    c2dPhysicsSetGravityScale(moving, 0);
    // The impulse π·25·1e-20 equals the mass of a radius-5 circle at density 1e-20, so the
    // velocity should come out at 1.
    c2dPhysicsApplyLinearImpulse(moving, 3.14159265f * 25 * 1e-20f, 0);
    EXPECT_NEAR(velocity(moving)[0], 1, 1e-3f) << unitsPerMeter;
  }
}

TEST_F(PhysicsShapes, NaNDensityCountsAsOne) {
  // NaN density is taken as 1: a 10 by 10 box then has mass 100.
  c2dPhysicsAddBox(body, 5, 5, 0, 0, kNaN, 0, 0, false);
  ASSERT_EQ(fixtureCount(body), 1);
  EXPECT_NEAR(g_physics.bodies[body].body->GetMass(), 100, 0.01f);
}

TEST_F(PhysicsShapes, SegmentIsNeverASensorAndHasNoMass) {
  const auto [wallEntity, wall] = bodyAt(0, 0, C2D_BODY_STATIC);
  // c2dPhysicsAddSegment takes no density and no sensor flag, unlike the other shape adders.
  c2dPhysicsAddSegment(wall, -100, 0, 100, 0, 0.5f, 0);
  ASSERT_EQ(fixtureCount(wall), 1);
  const b2Fixture* f = g_physics.bodies[wall].body->GetFixtureList();
  EXPECT_FALSE(f->IsSensor());
  // A vertical ray at x 0 crosses the segment and names the wall's entity.
  EXPECT_EQ(raycast(0, 50, 0, -50)[1], static_cast<float>(wallEntity));
}

TEST_F(PhysicsShapes, SensorFlagReachesBox2D) {
  c2dPhysicsAddBox(body, 5, 5, 0, 0, 1, 0, 0, true);
  ASSERT_EQ(fixtureCount(body), 1);
  // The sensor flag passed in is read back from the Box2D fixture itself.
  EXPECT_TRUE(g_physics.bodies[body].body->GetFixtureList()->IsSensor());
}

TEST(PhysicsHull, CountsAndOrder) {
  struct Case {
    const char* name;
    std::vector<b2Vec2> points;
    int expect;
  };
  // An expected count of 0 marks a set the hull refuses: too few points, too many, or all
  // collinear.
  const Case cases[] = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, 3},
      {"square with centre", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, 4},
      {"midpoint of an edge dropped", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
      {"welded twins", {{0, 0}, {0.001f, 0}, {1, 0}, {0, 1}}, 3},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, 0},
      {"too many", std::vector<b2Vec2>(9, b2Vec2(0, 0)), 0},
      {"too few", {{0, 0}, {1, 0}}, 0},
  };
  for (const Case& c : cases) {
    // out has room for b2_maxPolygonVertices points, the most a hull may return.
    b2Vec2 out[b2_maxPolygonVertices];
    // computeHull returns the number of hull points written to out, or 0 when it refuses the set.
    const int n = computeHull(c.points.data(), static_cast<int>(c.points.size()), out);
    EXPECT_EQ(n, c.expect) << c.name;
    for (int i = 0; i < n; ++i) {  // counter-clockwise: every turn is to the left
      const b2Vec2 e1 = out[(i + 1) % n] - out[i];
      const b2Vec2 e2 = out[(i + 2) % n] - out[(i + 1) % n];
      // A positive cross product of consecutive edges is a left turn; a collinear middle vertex
      // would give 0 and fail.
      EXPECT_GT(b2Cross(e1, e2), 0) << c.name;
    }
  }
}

}  // namespace
