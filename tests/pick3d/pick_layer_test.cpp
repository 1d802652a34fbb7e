// Pick colliders and the view pick of the 3D layer on the no-op backend: records and their
// replacement, boxes from meshes, and raycastView through density, scale, hiding, scene
// membership, destruction, linked scenes and pickable bodies.
#include "layer_fixture.h"
#include "physics/physics_layer.h"

#include <filament/Engine.h>
#include <filament/RenderableManager.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <variant>

namespace creator3d::test {
namespace {

using filament::math::float3;

// A view of 800 x 600 pixels at density 1 on a camera at the origin looking down -z with a
// vertical field of view of 60 degrees: the view's centre is (400, 300).
class Picks : public ::testing::Test {
 protected:
  // Each test starts from a reset layer with an engine, a current scene whose camera is the entity
  // made here, and an 800 x 600 viewport; an ASSERT failure in SetUp ends the test before its body
  // runs.
  void SetUp() override {
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    resetLayer();
    installPhysicsHooks();
    init();
    ASSERT_TRUE(hasEngine());
    physicsConfigure(0, 0, 0, 4096);
    scene = createScene();
    camera = createEntity();
    attachCameraToScene(scene, camera);
    setViewport(800, 600);
    openScene(scene);
  }
  void TearDown() override { resetLayer(); }

  // An entity at a position, added to the scene (when given) with a box collider of full size.
  EntityId boxAt(float x, float y, float z, float size = 1, bool inScene = true) {
    const EntityId entity = createEntity();
    setPosition(entity, x, y, z);
    // With inScene false the entity stays in no scene, so its collider is written to the layer's
    // scene-less record and not the current scene's.
    if (inScene) addEntityToScene(scene, entity);
    // The size is a full edge length: the default 1 gives half extents of 0.5, a box reaching 0.5
    // either way of the entity's position.
    setColliderBox(entity, 0, 0, 0, size, size, size);
    return entity;
  }

  // The view point (points) through which the camera at the origin sees a point at depth -z.
  static std::pair<float, float> viewPointOf(float x, float y, float z, float density = 1) {
    // t is the tangent of half the 60-degree field of view, about 0.577.
    const float t = std::tan(60.0f * static_cast<float>(M_PI) / 360.0f);
    // u and v are the point's normalised device coordinates in -1..1, with x also divided by the
    // aspect 800/600; for (3, 0, -10), 0.3 divided by 1.333 x 0.577 gives u of about 0.39.
    const float u = (x / -z) / (800.0f / 600.0f * t);
    const float v = (y / -z) / t;
    // u = 0.39 becomes 1.39 x 400, about 556 pixels; v is flipped since view rows count down from
    // the top, and dividing by density turns pixels into points.
    return {(u + 1) * 400 / density, (1 - v) * 300 / density};
  }

  SceneId scene = 0;
  EntityId camera = 0;
};

// Returns null when the record holds no collider for the entity, so tests can tell a refused or
// removed collider from a kept one.
const Collider* colliderOf(const SceneStruct& record, EntityId entity) {
  auto found = record.colliders.find(entity);
  return found == record.colliders.end() ? nullptr : &found->second;
}

TEST_F(Picks, SetsWriteOneActiveRecordInTheHoldingScene) {
  const EntityId outside = createEntity();
  // A negative size is not refused: -8 is halved to -4 like any other size, unlike the non-finite
  // sizes further down.
  setColliderBox(outside, 1, 2, 3, 4, 6, -8);
  const Collider* box = colliderOf(layer().nullScene, outside);
  ASSERT_NE(box, nullptr) << "an entity in no scene keeps its collider in the scene-less record";
  ASSERT_TRUE(std::holds_alternative<BoxCollider>(*box));
  EXPECT_EQ(std::get<BoxCollider>(*box).centre, (float3{1, 2, 3}));
  EXPECT_EQ(std::get<BoxCollider>(*box).halfExtents, (float3{2, 3, -4})) << "half of the full size";

  // A second set on the same entity replaces its record, whatever the kind, instead of adding
  // another.
  setColliderSphere(outside, 5, 6, 7, 2);
  box = colliderOf(layer().nullScene, outside);
  ASSERT_TRUE(std::holds_alternative<SphereCollider>(*box)) << "a sphere replaces the box";
  EXPECT_EQ(std::get<SphereCollider>(*box).centre, (float3{5, 6, 7}));
  EXPECT_EQ(std::get<SphereCollider>(*box).radius, 2);

  addEntityToScene(scene, outside);
  EXPECT_EQ(colliderOf(layer().nullScene, outside), nullptr);
  ASSERT_NE(colliderOf(*sceneAt(scene), outside), nullptr) << "the record moves with its entity";

  // Set while hidden: active all the same, until the visibility walk switches it.
  setVisible(outside, false);
  EXPECT_FALSE(std::get<SphereCollider>(*colliderOf(*sceneAt(scene), outside)).active);
  setColliderBox(outside, 0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(std::get<BoxCollider>(*colliderOf(*sceneAt(scene), outside)).active);

  // An infinite size, a NaN centre, entity 0 and an id no entity has each leave no record behind.
  const float inf = std::numeric_limits<float>::infinity();
  const EntityId refused = createEntity();
  setColliderBox(refused, 0, 0, 0, inf, 1, 1);
  setColliderSphere(refused, NAN, 0, 0, 1);
  setColliderBox(0, 0, 0, 0, 1, 1, 1);
  setColliderSphere(999999, 0, 0, 0, 1);
  EXPECT_EQ(colliderOf(layer().nullScene, refused), nullptr) << "non-finite sizes set nothing";
  EXPECT_EQ(colliderOf(layer().nullScene, 0), nullptr);
  EXPECT_EQ(colliderOf(layer().nullScene, 999999), nullptr) << "ids that name no entity set nothing";
}

TEST_F(Picks, BoxesFromMeshesTakeTheRenderablesBounds) {
  filament::Material* material = loadMaterial("test_unlit");
  ASSERT_NE(material, nullptr);
  adoptInstance(material);
  const EntityId mesh = createEntity();
  // The three vertices span x -1..3, y 0..4 and z -6..0, so their bounds have centre (1, 2, -3)
  // and half extents (2, 2, 3), as checked below.
  const float positions[] = {-1, 0, 0, 3, 4, -6, 0, 1, -2};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {0, 0, 1, 0, 0, 1};
  const uint16_t indices[] = {0, 1, 2};
  createMesh(mesh, 0, positions, normals, indices, uvs, 3, 3, 0);
  ASSERT_TRUE(hasMesh(mesh));

  const EntityId picker = createEntity();
  setColliderSphere(picker, 0, 0, 0, 9);
  setColliderFromMesh(picker, mesh, 1);
  EXPECT_TRUE(std::holds_alternative<SphereCollider>(*colliderOf(layer().nullScene, picker)))
      << "kind 1 changes nothing";
  // The first of these is a fresh entity, which exists but has no mesh.
  setColliderFromMesh(picker, createEntity(), 0);
  setColliderFromMesh(picker, 0, 0);
  setColliderFromMesh(picker, 999999, 0);
  EXPECT_TRUE(std::holds_alternative<SphereCollider>(*colliderOf(layer().nullScene, picker)))
      << "no renderable changes nothing";

  setColliderFromMesh(picker, mesh, 0);
  const Collider* record = colliderOf(layer().nullScene, picker);
  ASSERT_TRUE(std::holds_alternative<BoxCollider>(*record));
  const BoxCollider& box = std::get<BoxCollider>(*record);
  EXPECT_EQ(box.centre, (float3{1, 2, -3}));
  EXPECT_EQ(box.halfExtents, (float3{2, 2, 3}));
  EXPECT_TRUE(box.active);

  // The same box picks: the mesh's entity given its own bounds, in the view.
  setColliderFromMesh(mesh, mesh, 0);
  addEntityToScene(scene, mesh);
  setPosition(mesh, 0, -2, -10);
  // With the mesh at (0, -2, -10) the box centre lands at (1, 0, -13) with half extents (2, 2, 3),
  // spanning x -1..3 and y -2..2, so the centre ray passes through it.
  EXPECT_EQ(raycastView(400, 300), mesh);
}

TEST_F(Picks, TheNearestActiveColliderUnderThePointWins) {
  const EntityId far = boxAt(0, 0, -20);
  const EntityId near = boxAt(0, 0, -10);
  const EntityId side = boxAt(3, 0, -10);
  const EntityId ball = createEntity();
  setPosition(ball, -3, 1, -10);
  addEntityToScene(scene, ball);
  setColliderSphere(ball, 0, 0, 0, 0.5f);

  // The centre ray meets near's face at -9.5 before far's at -19.5.
  EXPECT_EQ(raycastView(400, 300), near);
  const auto [sx, sy] = viewPointOf(3, 0, -10);
  EXPECT_EQ(raycastView(sx, sy), side);
  const auto [bx, by] = viewPointOf(-3, 1, -10);
  EXPECT_EQ(raycastView(bx, by), ball);
  // At depth 10 this ray is at x = 1.5, past near's edge at 0.5 and short of side's at 2.5.
  const auto [ex, ey] = viewPointOf(1.5f, 0, -10);
  EXPECT_EQ(raycastView(ex, ey), 0u) << "between the boxes";
  EXPECT_EQ(raycastView(0, 0), 0u);

  const float origin[] = {0, 0, 0};
  const float forward[] = {0, 0, -1};
  const float backward[] = {0, 0, 1};
  // raycastInScene takes a world origin and direction instead of a view point; pointing down +z,
  // away from every collider, finds nothing.
  EXPECT_EQ(raycastInScene(scene, origin, forward), near);
  EXPECT_EQ(raycastInScene(scene, origin, backward), 0u);
  const float behindNear[] = {0, 0, -15};
  // From z = -15 the near box lies behind the origin, so far answers.
  EXPECT_EQ(raycastInScene(scene, behindNear, forward), far);
  EXPECT_EQ(raycastInScene(99, origin, forward), 0u);
}

TEST_F(Picks, DensityTurnsPointsIntoViewportPixels) {
  boxAt(0, 0, -10);
  const EntityId side = boxAt(3, 0, -10);
  const auto [x, y] = viewPointOf(3, 0, -10);
  EXPECT_EQ(raycastView(x, y), side);
  // At density 1 the halved point, about (278, 150), sends the ray up and to the left, clear of
  // both boxes.
  EXPECT_EQ(raycastView(x / 2, y / 2), 0u);
  setDensityGL(2, 2);
  EXPECT_EQ(raycastView(x / 2, y / 2), side) << "two pixels per point";
  // At density 2 the full point means about (1112, 600) pixels, beyond the 800 x 600 viewport.
  EXPECT_EQ(raycastView(x, y), 0u);
  setDensityGL(2, 1);
  EXPECT_EQ(raycastView(x / 2, y), side) << "each axis has its own density";
}

TEST_F(Picks, CollidersScaleWithTheirEntityAndDistancesStayWorldDistances) {
  const EntityId wide = boxAt(0, 0, -10);
  const auto [x, y] = viewPointOf(1.5f, 0, -10);
  // A unit box reaches only 0.5 to either side, so x = 1.5 misses it; scaled by 4 in x it reaches
  // 2.
  EXPECT_EQ(raycastView(x, y), 0u);
  setScale(wide, 4, 1, 1);
  EXPECT_EQ(raycastView(x, y), wide) << "the box is 4 wide now";

  // A box 6 deep centred at -12 starts at -9; an unscaled one centred at -9.8 starts at -9.3.
  const EntityId deep = boxAt(0, 0, -12);
  setScale(deep, 1, 1, 6);
  const EntityId plain = boxAt(0, 0, -9.8f);
  setScale(wide, 1, 1, 1);
  // The wide box goes back to unit scale at -50, behind the other two, so it cannot answer the
  // centre ray.
  setPosition(wide, 0, 0, -50);
  // Scaled by 6 in z the deep box spans -15..-9, so the ray meets it 9 units out, before plain's
  // 9.3, measured in world units.
  EXPECT_EQ(raycastView(400, 300), deep) << "the scaled box is nearer in the world";
  setScale(deep, 1, 1, 1);
  EXPECT_EQ(raycastView(400, 300), plain);

  // Turned and scaled through a parent.
  const EntityId parent = createEntity();
  setPosition(parent, 0, 5, -10);
  setScale(parent, 2, 2, 2);
  const EntityId child = createEntity();
  setParent(child, parent, false);
  setPosition(child, 1, 0, 0);  // world (2, 5, -10), 2 units wide
  // Only the parent joins the scene; the child's collider, set afterwards, is still picked, so the
  // child counts as in the scene through its parent.
  addEntityToScene(scene, parent);
  setColliderSphere(child, 0, 0, 0, 0.5f);
  // Radius 0.5 scaled by 2 reaches x 1..3 about the child's world centre at x 2, so 2.8 lies
  // inside and 3.2 outside.
  const auto [cx, cy] = viewPointOf(2.8f, 5, -10);
  EXPECT_EQ(raycastView(cx, cy), child);
  const auto [mx, my] = viewPointOf(3.2f, 5, -10);
  EXPECT_EQ(raycastView(mx, my), 0u);
}

TEST_F(Picks, HiddenEntitiesAreSkippedUntilShown) {
  const EntityId behind = boxAt(0, 0, -20);
  const EntityId parent = createEntity();
  addEntityToScene(scene, parent);
  const EntityId front = createEntity();
  // front reaches the scene only through its parent, so hiding the parent below hides front's
  // collider as well.
  setParent(front, parent, false);
  setPosition(front, 0, 0, -10);
  setColliderBox(front, 0, 0, 0, 1, 1, 1);
  EXPECT_EQ(raycastView(400, 300), front);
  setVisible(front, false);
  EXPECT_EQ(raycastView(400, 300), behind);
  setVisible(front, true);
  EXPECT_EQ(raycastView(400, 300), front);
  setVisible(parent, false);
  EXPECT_EQ(raycastView(400, 300), behind) << "a hidden parent hides its children's colliders";
  setVisible(behind, false);
  EXPECT_EQ(raycastView(400, 300), 0u) << "only inactive colliders: no pick";
  setVisible(parent, true);
  EXPECT_EQ(raycastView(400, 300), front);
}

TEST_F(Picks, CollidersOfEntitiesInNoSceneWaitForTheirScene) {
  const EntityId waiting = boxAt(0, 0, -10, 1, /*inScene=*/false);
  EXPECT_EQ(raycastView(400, 300), 0u);
  addEntityToScene(scene, waiting);
  EXPECT_EQ(raycastView(400, 300), waiting);
  removeEntityFromScene(scene, waiting);
  EXPECT_EQ(raycastView(400, 300), 0u);
  EXPECT_NE(colliderOf(layer().nullScene, waiting), nullptr);
  const SceneId other = createScene();
  // Only the opened scene is asked, and other is not it.
  addEntityToScene(other, waiting);
  EXPECT_EQ(raycastView(400, 300), 0u) << "another scene's colliders are not picked";
}

TEST_F(Picks, DestroyedEntitiesAreNeverAnswered) {
  const EntityId behind = boxAt(0, 0, -20);
  const EntityId front = boxAt(0, 0, -10);
  const EntityId child = createEntity();
  setParent(child, behind, false);
  // The sphere sits 5 along z from behind at -20, so its face at -14 is nearer than behind's at
  // -19.5 but farther than front's at -9.5.
  setColliderSphere(child, 0, 0, 5, 1);  // world (0, 0, -15)
  EXPECT_EQ(raycastView(400, 300), front);
  destroyEntity(front);
  EXPECT_EQ(colliderOf(*sceneAt(scene), front), nullptr) << "the collider goes with its entity";
  EXPECT_EQ(raycastView(400, 300), child);
  destroyEntity(behind);
  EXPECT_EQ(raycastView(400, 300), 0u) << "a destroyed parent takes its child's collider along";
  const EntityId newcomer = boxAt(0, 0, -10);
  EXPECT_EQ(raycastView(400, 300), newcomer);
}

TEST_F(Picks, PickableBodiesWinOverTheCurrentScenesColliders) {
  const EntityId collider = boxAt(0, 0, -10);
  const EntityId body = createEntity();
  setPosition(body, 0, 0, -30);
  const BodyId bodyId = physicsCreateBox(body, 1, 1, 1, 0, 0);
  ASSERT_NE(bodyId, 0u);
  EXPECT_EQ(raycastView(400, 300), body) << "a body behind the collider still wins";
  physicsSetPickable(bodyId, false);
  // Once the body is not pickable, the scene's colliders are asked and the box at -10 answers.
  EXPECT_EQ(raycastView(400, 300), collider);
  physicsSetPickable(bodyId, true);
  const auto [x, y] = viewPointOf(0, 3, -10);
  // At depth 10 this ray runs 3 above the box's centre, well over its top at 0.5, and farther out
  // it passes higher still over the body.
  EXPECT_EQ(raycastView(x, y), 0u) << "nothing along this ray";

  // The body is found within 1000 of the camera only.
  setPosition(collider, 0, 0, 500);
  physicsSetBodyPosition(bodyId, 0, 0, -998.5f);
  EXPECT_EQ(raycastView(400, 300), body);
  physicsSetBodyPosition(bodyId, 0, 0, -1001.5f);
  EXPECT_EQ(raycastView(400, 300), 0u);
  const EntityId query = createEntity();
  setPosition(query, 0, 0, -40);
  ASSERT_NE(physicsCreateBody(query, physicsBuildSphere(1), 0, 0, false, true), 0u);
  // The query body at -40 answers, since the other body at -1001.5 is out of reach.
  EXPECT_EQ(raycastView(400, 300), query) << "query-only bodies are picked";
  destroyEntity(query);
  EXPECT_EQ(raycastView(400, 300), 0u) << "a destroyed entity's body goes with it";
}

TEST_F(Picks, LinkedScenesAreAskedFirstFromTheLast) {
  const EntityId own = boxAt(0, 0, -5);
  const SceneId first = createScene();
  const SceneId second = createScene();
  const EntityId inFirst = createEntity();
  setPosition(inFirst, 0, 0, -30);
  addEntityToScene(first, inFirst);
  setColliderBox(inFirst, 0, 0, 0, 1, 1, 1);
  const EntityId inSecond = createEntity();
  setPosition(inSecond, 0, 0, -40);
  addEntityToScene(second, inSecond);
  setColliderSphere(inSecond, 0, 0, 0, 1);
  const EntityId body = createEntity();
  setPosition(body, 0, 0, -20);
  physicsCreateBox(body, 1, 1, 1, 0, 0);
  // No operation links scenes; the record is set here to follow the pick's order.
  sceneAt(scene)->linkedScenes = {first, second};
  // The second linked scene answers though its sphere at -40 is the farthest of the four: the
  // order of asking decides, not distance.
  EXPECT_EQ(raycastView(400, 300), inSecond);
  destroyEntity(inSecond);
  EXPECT_EQ(raycastView(400, 300), inFirst);
  destroyEntity(inFirst);
  // With both linked scenes emptied, the body at -20 answers before the scene's own box at -5.
  EXPECT_EQ(raycastView(400, 300), body);
  destroyEntity(body);
  EXPECT_EQ(raycastView(400, 300), own);
}

TEST_F(Picks, TheRayStartsAtTheCurrentCamera) {
  const EntityId ahead = boxAt(5, 0, -10);
  EXPECT_EQ(raycastView(400, 300), 0u);
  setPosition(camera, 5, 0, 0);
  // Moving the camera entity moves the ray with it; the scene is not opened again.
  EXPECT_EQ(raycastView(400, 300), ahead);
  // Turned half round about y, the camera looks down +z.
  const EntityId behind = boxAt(5, 0, 10);
  setQuaternion(camera, 0, 1, 0, 0);
  EXPECT_EQ(raycastView(400, 300), behind);
}

TEST_F(Picks, NoPickWithoutASceneCameraViewportOrFinitePoint) {
  const EntityId box = boxAt(0, 0, -10);
  EXPECT_EQ(raycastView(400, 300), box);
  EXPECT_EQ(raycastView(NAN, 300), 0u);
  EXPECT_EQ(raycastView(400, std::numeric_limits<float>::infinity()), 0u);
  closeScene();
  EXPECT_EQ(raycastView(400, 300), 0u) << "no current scene";
  const SceneId bare = createScene();
  openScene(bare);
  EXPECT_EQ(raycastView(400, 300), 0u) << "no camera";
  destroyEngine();
  EXPECT_EQ(raycastView(400, 300), 0u) << "no engine";
  // These collider calls run after destroyEngine with nothing checked; the test only needs them to
  // return.
  setColliderBox(1, 0, 0, 0, 1, 1, 1);
  setColliderFromMesh(1, 1, 0);
  destroyColliders();
}

TEST_F(Picks, NoPickBeforeTheViewportIsKnown) {
  // SetUp's steps are repeated without physicsConfigure and setViewport; the backend variable
  // still holds, since setenv changed the whole process's environment.
  resetLayer();
  installPhysicsHooks();
  init();
  const SceneId fresh = createScene();
  const EntityId eye = createEntity();
  attachCameraToScene(fresh, eye);
  openScene(fresh);
  const EntityId box = createEntity();
  setPosition(box, 0, 0, -10);
  addEntityToScene(fresh, box);
  setColliderBox(box, 0, 0, 0, 1, 1, 1);
  EXPECT_EQ(raycastView(0, 0), 0u);
  setViewport(10, 10);
  // In a 10 x 10 viewport the centre is (5, 5), and the box at -10 lies on that ray.
  EXPECT_EQ(raycastView(5, 5), box);
}

}  // namespace
}  // namespace creator3d::test
