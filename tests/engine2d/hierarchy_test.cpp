// Parent links, keepWorld round trips, the world matrix cache and deep chains.
#include <cmath>
#include <vector>

#include "engine2d_fixture.h"
#include "world_matrix.h"

using namespace engine2d;

namespace {

struct Pose {
  float x, y, degrees, sx, sy;
};

// Applies position, then rotation, then scale to a fresh root entity, so its local values equal
// the Pose.
Entity2DId makeEntity(const Pose& p) {
  const Entity2DId e = c2dCreateEntity();
  c2dSetPosition(e, p.x, p.y);
  c2dSetRotation(e, p.degrees);
  c2dSetScale(e, p.sx, p.sy);
  return e;
}

void expectMatrixNear(const std::array<float, 6>& a, const std::array<float, 6>& b, float tol) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

}  // namespace

// Builds the chain a <- b <- c. Parenting a under c or under b would close a loop, and parenting a
// under itself is a loop too, so all three calls must leave a a root. They must also leave a's
// localRevision unchanged, even the keepWorld one.
TEST_F(Engine2D, ReparentingRefusesSelfCyclesAndDeadParents) {
  const Entity2DId a = c2dCreateEntity();
  const Entity2DId b = c2dCreateEntity();
  const Entity2DId c = c2dCreateEntity();
  c2dSetParent(b, a, false);
  c2dSetParent(c, b, false);
  const uint32_t revA = g_entities[a].localRevision;
  c2dSetParent(a, c, false);  // c descends from a
  c2dSetParent(a, b, true);
  c2dSetParent(a, a, false);
  EXPECT_EQ(c2dGetParent(a), 0);
  EXPECT_EQ(g_entities[a].localRevision, revA);
  const Entity2DId dead = c2dCreateEntity();
  c2dDestroyEntity(dead);
  // A destroyed id and a negative id are refused as parents, so c stays under b. Passing 0
  // detaches it.
  c2dSetParent(c, dead, false);
  c2dSetParent(c, -5, false);
  EXPECT_EQ(c2dGetParent(c), b);
  c2dSetParent(c, 0, false);
  EXPECT_EQ(c2dGetParent(c), 0);
}

TEST_F(Engine2D, ChildQueriesFollowIdOrder) {
  const Entity2DId parent = c2dCreateEntity();
  std::vector<Entity2DId> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(c2dCreateEntity());
  // Attached in reverse; answered in ascending id order.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) c2dSetParent(*it, parent, false);
  EXPECT_EQ(c2dGetChildCount(parent), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c2dGetChild(parent, i), kids[i]);
  // An index past the end, or a negative one, answers 0 rather than failing.
  EXPECT_EQ(c2dGetChild(parent, 4), 0);
  EXPECT_EQ(c2dGetChild(parent, -1), 0);
  // Destroying a child drops it from the list, so the later children move down one index.
  c2dDestroyEntity(kids[1]);
  EXPECT_EQ(c2dGetChildCount(parent), 3);
  EXPECT_EQ(c2dGetChild(parent, 1), kids[2]);
}

TEST_F(Engine2D, KeepWorldReparentingKeepsThePose) {
  const Pose parents[] = {
      {0, 0, 0, 1, 1},        {10, -5, 0, 1, 1},   {3, 4, 90, 1, 1},
      {-7, 2, 33, 2, 0.5f},   {100, 50, -120, 3, 3}, {1, 1, 200, 0.25f, 4},
  };
  const Pose children[] = {{0, 0, 0, 1, 1}, {5, 7, 45, 1.5f, 2}, {-3, 9, -170, 0.5f, 0.5f}};
  for (const Pose& pp : parents) {
    for (const Pose& cp : children) {
      // Each combination starts from empty tables, so ids and poses from the previous pass cannot
      // interfere.
      engine2d::resetTables();
      // Starting under a rotated, offset parent gives the child a non-trivial world pose before
      // the move being tested.
      const Entity2DId oldParent = makeEntity({2, 3, 10, 1, 1});
      const Entity2DId parent = makeEntity(pp);
      const Entity2DId child = makeEntity(cp);
      c2dSetParent(child, oldParent, true);
      const auto before = worldMatrix(child);
      c2dSetParent(child, parent, true);
      SCOPED_TRACE(testing::Message() << "parent " << pp.x << "," << pp.degrees << "," << pp.sx
                                      << " child " << cp.x << "," << cp.degrees);
      EXPECT_EQ(c2dGetParent(child), parent);
      // A non-uniformly scaled parent shears a turned child; the pose survives when the parent
      // scales uniformly or the child is not turned relative to it.
      if (pp.sx == pp.sy) expectMatrixNear(worldMatrix(child), before, 2e-3f);
      // The world position is checked for every parent, including the non-uniformly scaled ones.
      EXPECT_POINT_NEAR(worldPosition(child), before[4], before[5], 2e-3f);
      // Back to a root: the local values are the world pose again.
      c2dSetParent(child, 0, true);
      if (pp.sx == pp.sy) expectMatrixNear(worldMatrix(child), before, 2e-3f);
      const auto t = localTransform(child);
      EXPECT_NEAR(t[0], cp.x, 2e-3f);
      EXPECT_NEAR(t[1], cp.y, 2e-3f);
      if (pp.sx == pp.sy) {
        // std::remainder folds a whole turn away, so for example 190 read back for -170 still
        // passes.
        EXPECT_NEAR(std::remainder(t[2] - cp.degrees, 360.0f), 0, 1e-2f);
        EXPECT_NEAR(t[3], cp.sx, 1e-3f);
        EXPECT_NEAR(t[4], cp.sy, 1e-3f);
      }
    }
  }
}

// Parent at (100,0), turned 90 degrees, scaled 2. The child's local (10,0) turns to (0,10), scales
// to (0,20), and lands at (100,20). Its local point (1,0) is (11,0) in the parent's space, which
// gives (100,22).
TEST_F(Engine2D, ReparentingWithoutKeepWorldJumps) {
  const Entity2DId parent = makeEntity({100, 0, 90, 2, 2});
  const Entity2DId child = makeEntity({10, 0, 0, 1, 1});
  c2dSetParent(child, parent, false);
  EXPECT_EQ(position(child), (std::array<float, 2>{10, 0}));
  EXPECT_POINT_NEAR(worldPosition(child), 100, 20, 1e-4f);
  EXPECT_POINT_NEAR(localToWorld(child, 1, 0), 100, 22, 1e-4f);
  EXPECT_POINT_NEAR(worldToLocal(child, 100, 22), 1, 0, 1e-4f);
}

// A zero x scale makes the world matrix singular. worldToLocal then answers the origin, and
// keepWorld re-parenting under it must still give finite locals.
TEST_F(Engine2D, SingularWorldMatrixMapsWorldPointsToOrigin) {
  const Entity2DId e = makeEntity({5, 5, 0, 0, 1});
  EXPECT_EQ(worldToLocal(e, 3, 4), (std::array<float, 2>{0, 0}));
  // Re-parenting under a singular parent keeps the numbers finite.
  const Entity2DId child = makeEntity({1, 2, 0, 1, 1});
  c2dSetParent(child, e, true);
  const auto t = localTransform(child);
  for (float v : t) EXPECT_TRUE(std::isfinite(v));
}

// Destroying a parent makes its direct children roots that keep their world matrices. The
// grandchild keeps its parent c1.
TEST_F(Engine2D, DestroyingAParentLeavesChildrenAtTheirWorldPose) {
  const Entity2DId parent = makeEntity({50, 60, 30, 2, 2});
  const Entity2DId c1 = makeEntity({10, 0, 15, 1, 1});
  const Entity2DId c2 = makeEntity({-4, 8, 0, 1, 1});
  c2dSetParent(c1, parent, false);
  c2dSetParent(c2, parent, false);
  const Entity2DId grandchild = makeEntity({1, 1, 0, 1, 1});
  c2dSetParent(grandchild, c1, false);
  const auto w1 = worldMatrix(c1);
  const auto w2 = worldMatrix(c2);
  const auto wg = worldMatrix(grandchild);
  c2dDestroyEntity(parent);
  EXPECT_EQ(c2dGetParent(c1), 0);
  EXPECT_EQ(c2dGetParent(c2), 0);
  EXPECT_EQ(c2dGetParent(grandchild), c1);
  expectMatrixNear(worldMatrix(c1), w1, 1e-3f);
  expectMatrixNear(worldMatrix(c2), w2, 1e-3f);
  expectMatrixNear(worldMatrix(grandchild), wg, 1e-3f);
}

// Three links at local x 1 put the leaf at x 3. The worldRevision counters show that repeated
// queries recompute nothing.
TEST_F(Engine2D, WorldMatrixIsRecomputedOnlyWhenSomethingChanged) {
  const Entity2DId root = makeEntity({1, 0, 0, 1, 1});
  const Entity2DId mid = makeEntity({1, 0, 0, 1, 1});
  const Entity2DId leaf = makeEntity({1, 0, 0, 1, 1});
  c2dSetParent(mid, root, false);
  c2dSetParent(leaf, mid, false);
  EXPECT_POINT_NEAR(worldPosition(leaf), 3, 0, 1e-6f);
  const uint32_t rootRev = g_entities[root].worldRevision;
  const uint32_t leafRev = g_entities[leaf].worldRevision;
  worldPosition(leaf);
  worldMatrix(mid);
  EXPECT_EQ(g_entities[root].worldRevision, rootRev);
  EXPECT_EQ(g_entities[leaf].worldRevision, leafRev);
  c2dSetPosition(root, 10, 0);  // reaches every descendant on its next query
  // Moving the root to x 10 puts the leaf at 12 after exactly one recomputation of the leaf.
  EXPECT_POINT_NEAR(worldPosition(leaf), 12, 0, 1e-6f);
  EXPECT_EQ(g_entities[leaf].worldRevision, leafRev + 1);
  c2dSetRotation(mid, 90);
  // Turning mid by 90 degrees leaves mid at world (11,0). It turns the leaf's local (1,0) into
  // (0,1), so the leaf lands at (11,1).
  EXPECT_POINT_NEAR(worldPosition(leaf), 11, 1, 1e-5f);
}

TEST_F(Engine2D, ChainsOfEveryDepthReachTheirLeaf) {
  // The depths include values either side of 32 and 64, as well as one and a thousand links.
  for (const int depth : {1, 2, 31, 32, 33, 34, 64, 1000}) {
    engine2d::resetTables();
    SCOPED_TRACE(depth);
    const Entity2DId root = c2dCreateEntity();
    Entity2DId leaf = root;
    std::vector<Entity2DId> links{root};
    for (int i = 1; i < depth; ++i) {
      const Entity2DId e = c2dCreateEntity();
      c2dSetPosition(e, 1, 0);
      c2dSetParent(e, leaf, false);
      links.push_back(e);
      leaf = e;
    }
    c2dSetPosition(root, 0, 2);
    EXPECT_POINT_NEAR(worldPosition(leaf), depth - 1, 2, 1e-3f);
    c2dSetRotation(links[links.size() / 2], 90);  // a change in the middle reaches the leaf
    // With m the size of links divided by 2, links[m] keeps x at m. The depth-1-m links below it
    // are turned and add to y. For depth 1, m is 0, both terms are 0, and the leaf (the root
    // itself) stays at (0,2).
    const float below = static_cast<float>(depth - 1 - static_cast<int>(links.size() / 2));
    const float above = static_cast<float>(links.size() / 2);
    EXPECT_POINT_NEAR(worldPosition(leaf), above, 2 + below, 1e-3f);
  }
}

TEST_F(Engine2D, DeepChainsNeedNoDeepStack) {
  constexpr int kDepth = 200000;
  // Built from the leaf upward, so each re-parenting checks a short ancestor walk.
  const Entity2DId leaf = c2dCreateEntity();
  Entity2DId root = leaf;
  // Each new entity becomes the parent of the current top. The new parent has no ancestors, so
  // every cycle check stays short.
  for (int i = 1; i < kDepth; ++i) {
    const Entity2DId e = c2dCreateEntity();
    c2dSetPosition(root, 1, 0);
    c2dSetParent(root, e, false);
    root = e;
  }
  // Each of the kDepth-1 lower links sits at local x 1. The 1.0 tolerance allows for float error
  // summed over 200000 links.
  EXPECT_POINT_NEAR(worldPosition(leaf), kDepth - 1, 0, 1.0f);
  c2dSetPosition(root, 0, 5);
  EXPECT_POINT_NEAR(worldPosition(leaf), kDepth - 1, 5, 1.0f);
  // Closing the chain into a loop is refused however long it is.
  c2dSetParent(root, leaf, true);
  EXPECT_EQ(c2dGetParent(root), 0);
}

TEST_F(Engine2D, WorldMatrixOfAnUnknownIdIsTheIdentity) {
  c2dCreateEntity();
  // Only id 1 exists, so 2 is as unknown as 0, the negative id and the very large one. Each yields
  // the identity matrix.
  for (const int32_t id : {0, -1, 2, 1 << 30}) {
    const Mat23 m = entityWorldMatrix(id);
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.d, 1);
    EXPECT_EQ(m.tx, 0);
  }
}
