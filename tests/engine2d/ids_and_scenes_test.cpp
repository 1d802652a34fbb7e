// Ids (reuse order, dummy slot 0) and scene lists.
#include <vector>

#include "engine2d_fixture.h"

using namespace engine2d;

// Entity and scene ids are counted separately. Each count starts at 1, leaving 0 as "none".
TEST_F(Engine2D, FirstIdsAreOne) {
  EXPECT_EQ(c2dCreateEntity(), 1);
  EXPECT_EQ(c2dCreateScene(), 1);
  EXPECT_EQ(c2dCreateEntity(), 2);
  EXPECT_EQ(c2dCreateScene(), 2);
}

// Ids 3 then 5 are freed. Creation hands back 5, then 3, and only then moves on to 7, since 1 to 6
// were taken.
TEST_F(Engine2D, EntityIdsAreReusedLastFreedFirst) {
  for (int i = 0; i < 6; ++i) c2dCreateEntity();
  c2dDestroyEntity(3);
  c2dDestroyEntity(5);
  EXPECT_EQ(c2dCreateEntity(), 5);
  EXPECT_EQ(c2dCreateEntity(), 3);
  EXPECT_EQ(c2dCreateEntity(), 7);
}

TEST_F(Engine2D, ReusedEntitySlotStartsFromDefaults) {
  const Entity2DId e = c2dCreateEntity();
  c2dSetPosition(e, 5, 6);
  c2dSetLayer(e, 4);
  c2dSetSpriteSize(e, 10, 10);
  c2dDestroyEntity(e);
  c2dDestroyEntity(e);  // twice: the id must not be freed twice
  // Had the second destroy freed the id again, the next create would also return e.
  ASSERT_EQ(c2dCreateEntity(), e);
  EXPECT_NE(c2dCreateEntity(), e);
  // The reused slot must hold creation defaults, not the values set before destroy. These include
  // currentClip -1 and anchorX 0.5.
  const Entity2D& slot = g_entities[e];
  EXPECT_TRUE(slot.alive);
  EXPECT_EQ(slot.x, 0);
  EXPECT_EQ(slot.layer, 0);
  EXPECT_EQ(slot.width, 0);
  EXPECT_EQ(slot.currentClip, -1);
  EXPECT_EQ(slot.anchorX, 0.5f);
}

// Scene ids only count upward, even after a destroy.
TEST_F(Engine2D, SceneIdsAreNeverReused) {
  const Scene2DId a = c2dCreateScene();
  c2dDestroyScene(a);
  EXPECT_EQ(c2dCreateScene(), a + 1);
}

TEST_F(Engine2D, DestroyedSceneIgnoresCalls) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId e = c2dCreateEntity();
  c2dSetSpriteSize(e, 10, 10);
  c2dSetSprite(e, 0);
  c2dSetSpriteSize(e, 10, 10);
  c2dAddEntityToScene(s, e);
  // The pick at (0,0) hits the 10 by 10 sprite at the origin, which shows the scene was live
  // before destroy.
  ASSERT_EQ(c2dPickSprite(s, 0, 0), e);
  c2dDestroyScene(s);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), 0);
  c2dAddEntityToScene(s, e);
  c2dSceneSetClearColor(s, 1, 0, 0, 1);
  c2dOpenScene(s);
  EXPECT_EQ(g_activeScene, 0);
  // After destroy, adds and colour setters on s change nothing, and opening s leaves no scene
  // active. Entities of a destroyed scene stay alive.
  EXPECT_TRUE(g_scenes[s].entities.empty());
  EXPECT_FALSE(g_scenes[s].hasClearColor);
  EXPECT_TRUE(g_entities[e].alive);
}

TEST_F(Engine2D, OpenSceneFollowsOpenCloseAndDestroy) {
  const Scene2DId a = c2dCreateScene();
  const Scene2DId b = c2dCreateScene();
  c2dOpenScene(a);
  EXPECT_EQ(g_activeScene, a);
  c2dOpenScene(b);
  EXPECT_EQ(g_activeScene, b);
  // Ids that are not live scenes are ignored by open. Destroying a scene that is not open leaves
  // the open one in place.
  c2dOpenScene(99);  // not a scene: the open one stays
  EXPECT_EQ(g_activeScene, b);
  c2dDestroyScene(a);
  EXPECT_EQ(g_activeScene, b);
  c2dDestroyScene(b);
  EXPECT_EQ(g_activeScene, 0);
  c2dOpenScene(0);
  EXPECT_EQ(g_activeScene, 0);
  const Scene2DId c = c2dCreateScene();
  c2dOpenScene(c);
  c2dCloseScene();
  EXPECT_EQ(g_activeScene, 0);
}

TEST_F(Engine2D, SceneClearColourAndReset) {
  const Scene2DId s = c2dCreateScene();
  EXPECT_FALSE(g_scenes[s].hasClearColor);
  // Colour components are stored as given, with 2 and -1 kept unclamped.
  c2dSceneSetClearColor(s, 2, -1, 0.5f, 0);
  EXPECT_TRUE(g_scenes[s].hasClearColor);
  EXPECT_EQ(g_scenes[s].clearColor[0], 2);
  EXPECT_EQ(g_scenes[s].clearColor[1], -1);
  c2dCameraSetPosition(s, 3, 4);
  c2dSetLayerYSort(s, 2, true);
  // Destroy resets the slot: no clear colour, the default 0.06 in component 0, the camera at zero,
  // and no y-sort entries.
  c2dDestroyScene(s);
  EXPECT_FALSE(g_scenes[s].hasClearColor);
  EXPECT_FLOAT_EQ(g_scenes[s].clearColor[0], 0.06f);
  EXPECT_EQ(g_scenes[s].camera.x, 0);
  EXPECT_TRUE(g_scenes[s].ySortedLayers.empty());
}

TEST_F(Engine2D, SceneListsKeepOrderWithoutDuplicates) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId a = c2dCreateEntity();
  const Entity2DId b = c2dCreateEntity();
  const Entity2DId c = c2dCreateEntity();
  c2dAddEntityToScene(s, b);
  c2dAddEntityToScene(s, a);
  // A second add of b is ignored, and b keeps its first place.
  c2dAddEntityToScene(s, b);
  c2dAddEntityToScene(s, c);
  c2dAddEntityToScene(s, 42);  // not an entity
  c2dAddEntityToScene(0, a);   // not a scene
  EXPECT_EQ(g_scenes[s].entities, (std::vector<int32_t>{b, a, c}));
  c2dRemoveEntityFromScene(s, a);
  EXPECT_EQ(g_scenes[s].entities, (std::vector<int32_t>{b, c}));
  // An entity removed and added again goes to the end.
  c2dAddEntityToScene(s, a);
  EXPECT_EQ(g_scenes[s].entities, (std::vector<int32_t>{b, c, a}));
}

TEST_F(Engine2D, EntityMayBeInSeveralScenes) {
  const Scene2DId s1 = c2dCreateScene();
  const Scene2DId s2 = c2dCreateScene();
  const Entity2DId e = c2dCreateEntity();
  const Entity2DId other = c2dCreateEntity();
  c2dAddEntityToScene(s1, e);
  c2dAddEntityToScene(s1, other);
  c2dAddEntityToScene(s2, e);
  // Destroying an entity removes it from every scene list it was in.
  c2dDestroyEntity(e);
  EXPECT_EQ(g_scenes[s1].entities, (std::vector<int32_t>{other}));
  EXPECT_TRUE(g_scenes[s2].entities.empty());
  // The reused id enters a list only when added again.
  ASSERT_EQ(c2dCreateEntity(), e);
  EXPECT_EQ(g_scenes[s1].entities, (std::vector<int32_t>{other}));
  c2dAddEntityToScene(s2, e);
  EXPECT_EQ(g_scenes[s2].entities, (std::vector<int32_t>{e}));
}

TEST_F(Engine2D, LayerYSortEntriesStayWhenDisabled) {
  const Scene2DId s = c2dCreateScene();
  c2dSetLayerYSort(s, 3, true);
  // Disabling a layer never added still creates an entry, set to false. Disabling layer 3 keeps
  // its entry and sets it to false.
  c2dSetLayerYSort(s, 5, false);
  c2dSetLayerYSort(s, 3, false);
  ASSERT_EQ(g_scenes[s].ySortedLayers.size(), 2u);
  EXPECT_FALSE(g_scenes[s].ySortedLayers.at(3));
  EXPECT_FALSE(g_scenes[s].ySortedLayers.at(5));
}

TEST_F(Engine2D, ViewportDensityAndClearColour) {
  // Viewport sides below 1 are raised to 1, and a density of 0 becomes 1. The clear colour is
  // stored as given.
  c2dSetViewport(0, -3);
  EXPECT_EQ(g_viewportW, 1);
  EXPECT_EQ(g_viewportH, 1);
  c2dSetViewport(800, 600);
  EXPECT_EQ(g_viewportW, 800);
  c2dSetDensity(0);
  EXPECT_EQ(g_density, 1);
  c2dSetDensity(2);
  EXPECT_EQ(g_density, 2);
  c2dSetClearColor(1, 2, 3, 4);
  EXPECT_EQ(g_clearColor[3], 4);
}
