// Local transforms, angles, bulk positions and the neutral results of calls with bad ids.
#include <cmath>
#include <limits>
#include <vector>

#include "engine2d_fixture.h"

using namespace engine2d;

TEST_F(Engine2D, AnglesCrossInDegreesAndAreKeptInRadians) {
  struct Case {
    float degrees;
    float radians;
  };
  // 720 degrees is kept as 4π and not wrapped to 0.
  const Case cases[] = {{0, 0}, {90, 1.5707963f}, {-45, -0.7853982f}, {180, 3.1415926f},
                        {720, 12.566370f}};
  const Entity2DId e = c2dCreateEntity();
  for (const Case& c : cases) {
    c2dSetRotation(e, c.degrees);
    EXPECT_NEAR(g_entities[e].rotation, c.radians, 1e-5f) << c.degrees;
    // The third value of the local transform gives the rotation back in degrees.
    EXPECT_NEAR(localTransform(e)[2], c.degrees, 1e-3f) << c.degrees;
  }
  c2dSetRotation(e, 90);
  // The first two values are the image of the x axis and the next two that of the y axis; at 90
  // degrees cos is 0 and sin 1, so x goes to (0, 1) and y to (−1, 0).
  const auto m = worldMatrix(e);  // x axis turned counter-clockwise onto y
  EXPECT_NEAR(m[0], 0, 1e-6f);
  EXPECT_NEAR(m[1], 1, 1e-6f);
  EXPECT_NEAR(m[2], -1, 1e-6f);
  EXPECT_NEAR(m[3], 0, 1e-6f);
}

TEST_F(Engine2D, LocalTransformReadsBack) {
  const Entity2DId e = c2dCreateEntity();
  // Local transform values are x, y, rotation in degrees, scale x and scale y; a new entity is at
  // the origin, unturned, at scale 1.
  EXPECT_EQ(localTransform(e), (std::array<float, 5>{0, 0, 0, 1, 1}));
  c2dSetPosition(e, 3, -4);
  c2dSetScale(e, 2, 0.5f);
  c2dSetRotation(e, 30);
  const auto t = localTransform(e);
  EXPECT_EQ(t[0], 3);
  EXPECT_EQ(t[1], -4);
  EXPECT_NEAR(t[2], 30, 1e-4f);
  EXPECT_EQ(t[3], 2);
  EXPECT_EQ(t[4], 0.5f);
  EXPECT_EQ(position(e), (std::array<float, 2>{3, -4}));
}

TEST_F(Engine2D, EveryTransformChangeBumpsTheLocalRevision) {
  const Entity2DId e = c2dCreateEntity();
  const Entity2DId p = c2dCreateEntity();
  uint32_t revision = g_entities[e].localRevision;
  // True only when the revision moved by exactly one since the last check; it then rebases, so
  // each step is judged alone.
  auto bumped = [&] {
    const bool b = g_entities[e].localRevision == revision + 1;
    revision = g_entities[e].localRevision;
    return b;
  };
  c2dSetPosition(e, 0, 0);  // even an unchanged value counts
  EXPECT_TRUE(bumped());
  c2dSetRotation(e, 10);
  EXPECT_TRUE(bumped());
  c2dSetScale(e, 2, 2);
  EXPECT_TRUE(bumped());
  // Reparenting counts as a transform change, like position, rotation and scale.
  c2dSetParent(e, p, false);
  EXPECT_TRUE(bumped());
  // Layer, z and visibility leave the revision as it was.
  c2dSetLayer(e, 3);
  c2dSetZ(e, 1);
  c2dSetVisible(e, false);
  EXPECT_EQ(g_entities[e].localRevision, revision);
}

TEST_F(Engine2D, BadIdsGiveNeutralResults) {
  const Entity2DId dead = c2dCreateEntity();
  c2dDestroyEntity(dead);
  const Scene2DId deadScene = c2dCreateScene();
  c2dDestroyScene(deadScene);
  // Zero, a negative id, a freed id, one never made and the lowest int32 all count as bad.
  const int32_t badEntities[] = {0, -1, dead, 12345, std::numeric_limits<int32_t>::min()};
  for (const int32_t id : badEntities) {
    SCOPED_TRACE(id);
    EXPECT_EQ(position(id), (std::array<float, 2>{0, 0}));
    EXPECT_EQ(worldPosition(id), (std::array<float, 2>{0, 0}));
    EXPECT_EQ(worldMatrix(id), (std::array<float, 6>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(localTransform(id), (std::array<float, 5>{0, 0, 0, 1, 1}));
    // With no entity, local-to-world and world-to-local pass the point through unchanged, like the
    // identity matrix.
    EXPECT_EQ(localToWorld(id, 7, -8), (std::array<float, 2>{7, -8}));
    EXPECT_EQ(worldToLocal(id, 7, -8), (std::array<float, 2>{7, -8}));
    EXPECT_EQ(c2dGetParent(id), 0);
    EXPECT_EQ(c2dGetChildCount(id), 0);
    EXPECT_EQ(c2dGetChild(id, 0), 0);
    // Setters change nothing and do not crash.
    c2dSetPosition(id, 1, 1);
    c2dSetRotation(id, 1);
    c2dSetScale(id, 2, 2);
    c2dSetParent(id, 0, true);
    c2dSetSprite(id, 0);
    // The dead id is destroyed again on every pass, yet the next create below still gets it back.
    c2dDestroyEntity(id);
  }
  EXPECT_EQ(c2dCreateEntity(), dead);  // freed exactly once
  const int32_t badScenes[] = {0, -3, deadScene, 999};
  for (const int32_t s : badScenes) {
    SCOPED_TRACE(s);
    // The output is seeded with −99 so the check proves that a bad scene writes zeros and does not
    // just leave the buffer alone.
    std::array<float, 2> out{-99, -99};
    c2dCameraScreenToWorld(s, out.data(), 10, 10);
    EXPECT_EQ(out, (std::array<float, 2>{0, 0}));
    out = {-99, -99};
    c2dCameraWorldToScreen(s, out.data(), 10, 10);
    EXPECT_EQ(out, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(c2dPickSprite(s, 0, 0), 0);
    c2dCameraSetZoom(s, 2);
    c2dDestroyScene(s);
  }
}

TEST_F(Engine2D, BulkPositionsMoveEntitiesAndTheirChildren) {
  const Entity2DId a = c2dCreateEntity();
  const Entity2DId b = c2dCreateEntity();
  const Entity2DId child = c2dCreateEntity();
  c2dSetPosition(child, 1, 1);
  // Parenting with false keeps the child's local (1, 1); b is still at the origin, so the child's
  // world position is (1, 1).
  c2dSetParent(child, b, false);
  EXPECT_POINT_NEAR(worldPosition(child), 1, 1, 1e-6f);
  const uint32_t revA = g_entities[a].localRevision;
  // The unknown id 77 and id 0 have their pairs (5, 5) and (6, 6) skipped, while a and b still
  // move.
  const int32_t ids[] = {a, 77, b, 0};
  const float xy[] = {10, 20, 5, 5, 30, 40, 6, 6};
  // Arguments are the id and coordinate arrays, the count, then the lengths of both arrays.
  c2dBulkSetPositions(ids, xy, 4, 4, 8);
  EXPECT_EQ(position(a), (std::array<float, 2>{10, 20}));
  EXPECT_EQ(position(b), (std::array<float, 2>{30, 40}));
  EXPECT_EQ(g_entities[a].localRevision, revA + 1);
  EXPECT_POINT_NEAR(worldPosition(b), 30, 40, 1e-6f);
  // The child follows b's new position: (30 + 1, 40 + 1).
  EXPECT_POINT_NEAR(worldPosition(child), 31, 41, 1e-6f);
}

TEST_F(Engine2D, BulkPositionsRefuseShortArraysAndBadCounts) {
  const Entity2DId a = c2dCreateEntity();
  const Entity2DId b = c2dCreateEntity();
  const int32_t ids[] = {a, b};
  const float xy[] = {1, 2, 3, 4};
  struct Case {
    const char* name;
    const int32_t* ids;
    const float* xy;
    int32_t count;
    int64_t idsLength, xyLength;
  };
  // Each case is refused as a whole: a count of 0 or below, ids shorter than the count, fewer than
  // 2 × count coordinates, a count far above arrays of 2 and 4, or a null array.
  const Case refused[] = {
      {"zero count", ids, xy, 0, 2, 4},
      {"negative count", ids, xy, -1, 2, 4},
      {"ids shorter than count", ids, xy, 2, 1, 4},
      {"coordinates shorter than twice count", ids, xy, 2, 2, 3},
      {"huge count", ids, xy, std::numeric_limits<int32_t>::max(), 2, 4},
      {"null ids", nullptr, xy, 2, 2, 4},
      {"null coordinates", ids, nullptr, 2, 2, 4},
  };
  for (const Case& c : refused) {
    c2dBulkSetPositions(c.ids, c.xy, c.count, c.idsLength, c.xyLength);
    // Neither entity moved, so a refused call makes no partial writes.
    EXPECT_EQ(position(a), (std::array<float, 2>{0, 0})) << c.name;
    EXPECT_EQ(position(b), (std::array<float, 2>{0, 0})) << c.name;
  }
  // With a count of 1 only the first pair, (1, 2), is used.
  c2dBulkSetPositions(ids, xy, 1, 2, 4);  // a count below the arrays' lengths is fine
  EXPECT_EQ(position(a), (std::array<float, 2>{1, 2}));
  EXPECT_EQ(position(b), (std::array<float, 2>{0, 0}));
}
