// Script meshes of the 3D layer on the no-op backend: input checks, bounding boxes, shadow
// flags and tangent frames.
#include "layer_fixture.h"
#include "mesh_math.h"

#include <filament/Box.h>
#include <filament/Engine.h>
#include <filament/RenderableManager.h>
#include <math/quat.h>

#include <cmath>

namespace creator3d::test {
namespace {

using filament::math::float3;

class Meshes : public NoopLayer {
 protected:
  void SetUp() override {
    NoopLayer::SetUp();
    filament::Material* material = loadMaterial("test_unlit");
    ASSERT_NE(material, nullptr);
    adoptInstance(material);
  }
  filament::RenderableManager& renderables() { return layer().engine->getRenderableManager(); }
  filament::RenderableManager::Instance renderableOf(EntityId entity) {
    return renderables().getInstance(toEntity(entity));
  }

  // A triangle with one corner at `corner`.
  std::vector<float> positions{0, 0, 0, 2, 0, 0, 0, 4, -6};
  std::vector<float> normals{0, 0, 1, 0, 0, 1, 0, 0, 1};
  std::vector<float> uvs{0, 0, 1, 0, 0, 1};
  std::vector<uint16_t> indices{0, 1, 2};
};

TEST_F(Meshes, RefusedInputBuildsNothing) {
  const EntityId entity = makeEntity();
  std::vector<uint16_t> beyond{0, 1, 3};
  std::vector<float> infinite{0, 0, 0, 1, 0, 0, 0, INFINITY, 0};
  struct Case {
    const char* what;
    EntityId entity;
    MaterialInstanceId instance;
    const float* positions;
    const float* normals;
    const uint16_t* indices;
    const float* uvs;
    uint32_t n, m;
  };
  const Case cases[] = {
      {"no vertices", entity, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 0, 3},
      {"too many vertices", entity, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 65537, 3},
      {"no indices", entity, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 0},
      {"an index beyond the vertices", entity, 0, positions.data(), normals.data(), beyond.data(), uvs.data(), 3, 3},
      {"an unknown instance", entity, 5, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3},
      {"no positions", entity, 0, nullptr, normals.data(), indices.data(), uvs.data(), 3, 3},
      {"no normals", entity, 0, positions.data(), nullptr, indices.data(), uvs.data(), 3, 3},
      {"no uvs", entity, 0, positions.data(), normals.data(), indices.data(), nullptr, 3, 3},
      {"a position not finite", entity, 0, infinite.data(), normals.data(), indices.data(), uvs.data(), 3, 3},
      {"entity 0", 0, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3},
      {"an entity never made", 123456, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3},
  };
  for (const Case& c : cases) {
    createMesh(c.entity, c.instance, c.positions, c.normals, c.indices, c.uvs, c.n, c.m, 0);
    EXPECT_FALSE(hasMesh(c.entity)) << c.what;
  }
  EXPECT_FALSE(hasMesh(0));
}

TEST_F(Meshes, BoundingBoxesSpanThePositions) {
  const EntityId entity = makeEntity();
  createMesh(entity, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3, 0);
  ASSERT_TRUE(hasMesh(entity));
  const filament::Box box = renderables().getAxisAlignedBoundingBox(renderableOf(entity));
  EXPECT_EQ(box.center, (float3{1, 2, -3}));
  EXPECT_EQ(box.halfExtent, (float3{1, 2, 3}));

  // One vertex: a box around that point.
  const std::vector<float> single{5, -1, 2};
  const std::vector<uint16_t> zero{0};
  createMesh(entity, 0, single.data(), normals.data(), zero.data(), uvs.data(), 1, 1, 2);
  const filament::Box point = renderables().getAxisAlignedBoundingBox(renderableOf(entity));
  EXPECT_EQ(point.center, (float3{5, -1, 2}));
  // Filament refuses an empty box on a culled renderable: the point's box gets a sliver of extent.
  EXPECT_GT(point.halfExtent.x, 0);
  EXPECT_LT(point.halfExtent.x, 1e-3f);
  EXPECT_EQ(renderables().getPrimitiveCount(renderableOf(entity)), 1u) << "the replacement is the only mesh";
}

TEST_F(Meshes, ShadowFlagsAreReadWhenAMeshIsBuilt) {
  const EntityId older = makeEntity();
  createMesh(older, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3, 0);
  setCastShadowsGlobal(false);
  setReceiveShadowsGlobal(false);
  const EntityId newer = makeEntity();
  createMesh(newer, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3, 0);
  setCastShadowsGlobal(true);
  setReceiveShadowsGlobal(true);
  EXPECT_TRUE(renderables().isShadowCaster(renderableOf(older)));
  EXPECT_TRUE(renderables().isShadowReceiver(renderableOf(older)));
  EXPECT_FALSE(renderables().isShadowCaster(renderableOf(newer)));
  EXPECT_FALSE(renderables().isShadowReceiver(renderableOf(newer)));
  setCastShadows(older, false);
  setReceiveShadows(older, false);
  EXPECT_FALSE(renderables().isShadowCaster(renderableOf(older)));
  EXPECT_FALSE(renderables().isShadowReceiver(renderableOf(older)));
  // Entities without a renderable are left alone.
  const EntityId bare = makeEntity();
  setCastShadows(bare, true);
  setCulling(bare, false);
  setReceiveShadows(0, true);
  EXPECT_FALSE(hasMesh(bare));
}

TEST_F(Meshes, MeshesInsideHiddenSubtreesStartHidden) {
  const EntityId parent = makeEntity();
  const EntityId child = makeEntity(parent);
  setVisible(parent, false);
  createMesh(child, 0, positions.data(), normals.data(), indices.data(), uvs.data(), 3, 3, 0);
  EXPECT_EQ(renderables().getLayerMask(renderableOf(child)), 0);
  setVisible(parent, true);
  EXPECT_EQ(renderables().getLayerMask(renderableOf(child)), 0xFF);
}

float3 rotate(const filament::math::quatf& q, float3 v) { return q * v; }

void expectNear(float3 actual, float3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 2e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 2e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 2e-4f) << what;
}

// The frame's third axis is the normal; the tangent is the normal crossed with x, then y, then
// z, whichever is first long enough; the first axis is b = n x t. The columns (b, t, n) are a
// reflection, so the packed rotation carries (b, -t, n), with w kept at or above the 16-bit bias.
TEST(TangentFrames, FollowTheNormalAndTheFirstUsableAxis) {
  struct Case {
    float3 normal, tangent;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}},    // n x (1, 0, 0)
      {{0, 1, 0}, {0, 0, -1}},   // n x (1, 0, 0)
      {{1, 0, 0}, {0, 0, 1}},    // along x: n x (0, 1, 0)
      {{-1, 0, 0}, {0, 0, -1}},  // along -x: n x (0, 1, 0)
      {{0.6f, 0, 0.8f}, {0, 0.8f, 0}},
      {{0, 0, 3}, {0, 3, 0}},    // used as given: the frame is normalised afterwards
  };
  for (const Case& c : cases) {
    const filament::math::quatf q = tangentFrame(c.normal);
    const std::string what = "normal (" + std::to_string(c.normal.x) + ", " + std::to_string(c.normal.y) + ", " +
                             std::to_string(c.normal.z) + ")";
    EXPECT_GT(q.w, 0) << what;
    EXPECT_NEAR(length(q), 1.0f, 1e-4f) << what;
    const float3 n = normalize(c.normal);
    const float3 t = normalize(c.tangent);
    expectNear(rotate(q, {0, 0, 1}), n, what + " normal");
    expectNear(rotate(q, {0, 1, 0}), -t, what + " tangent");
    expectNear(rotate(q, {1, 0, 0}), cross(n, t), what + " bitangent");
  }
  // A normal of no length gets the identity instead of a frame of NaNs.
  const filament::math::quatf none = tangentFrame({0, 0, 0});
  EXPECT_EQ(none.w, 1);
  EXPECT_FALSE(std::isnan(tangentFrame({NAN, 0, 1}).w));
}

}  // namespace
}  // namespace creator3d::test
