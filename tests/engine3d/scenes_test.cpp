// The scene table, the shared viewport and the View's switches.
#include "layer_fixture.h"

#include <filament/Camera.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/View.h>

#include <cmath>

namespace creator3d::test {
namespace {

using Scenes = NoopLayer;

// Ids count up from 0 in creation order. Each new scene has a view bound to its own Filament scene
// and that scene's own skybox, no camera, and 60, 0.01 and 1000 as its stored projection.
TEST_F(Scenes, ScenesCountFromZeroAndStartWithTheirOwnSkybox) {
  EXPECT_EQ(createScene(), 0u);
  EXPECT_EQ(createScene(), 1u);
  for (SceneId id : {0u, 1u}) {
    const SceneStruct* scene = sceneAt(id);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->index, id);
    EXPECT_EQ(scene->view->getScene(), scene->scene);
    EXPECT_EQ(scene->scene->getSkybox(), scene->skybox);
    EXPECT_EQ(scene->camera, nullptr);
    EXPECT_FLOAT_EQ(scene->fov, 60);
    EXPECT_FLOAT_EQ(scene->near, 0.01f);
    EXPECT_FLOAT_EQ(scene->far, 1000);
  }
  // Id 2 was never created, so the lookup gives null rather than a record.
  EXPECT_EQ(sceneAt(2), nullptr);
}

TEST_F(Scenes, OpenAndCloseChangeOnlyTheCurrentScene) {
  const SceneId a = createScene();
  const SceneId b = createScene();
  // 99 is only a starting value; while no scene is open only the return value of currentSceneId is
  // checked.
  SceneId current = 99;
  EXPECT_FALSE(currentSceneId(&current));
  openScene(b);
  ASSERT_TRUE(currentSceneId(&current));
  EXPECT_EQ(current, b);
  openScene(a);
  ASSERT_TRUE(currentSceneId(&current));
  EXPECT_EQ(current, a);
  openScene(7);  // names no scene: nothing changes
  ASSERT_TRUE(currentSceneId(&current));
  EXPECT_EQ(current, a);
  // closeScene leaves no current scene, so currentSceneId returns false again.
  closeScene();
  EXPECT_FALSE(currentSceneId(&current));
}

// With nothing open, setViewport only stores the size. openScene applies it at origin (0, 0) to
// that scene's view, and later setViewport calls reach the open view at once.
TEST_F(Scenes, ViewportIsStoredWithoutASceneAndTakenAtOpen) {
  const SceneId scene = createScene();
  setViewport(320, 200);
  EXPECT_EQ(sceneAt(scene)->view->getViewport().width, 0u);  // nothing open yet
  openScene(scene);
  const filament::Viewport& viewport = sceneAt(scene)->view->getViewport();
  EXPECT_EQ(viewport.left, 0);
  EXPECT_EQ(viewport.bottom, 0);
  EXPECT_EQ(viewport.width, 320u);
  EXPECT_EQ(viewport.height, 200u);
  setViewport(640, 480);
  EXPECT_EQ(sceneAt(scene)->view->getViewport().width, 640u);
  EXPECT_EQ(sceneAt(scene)->view->getViewport().height, 480u);
}

// With no viewport yet, setCameraProjection only stores fov, near and far. The next setViewport
// applies them with aspect width / height.
TEST_F(Scenes, ProjectionIsAppliedOnceTheViewportIsKnown) {
  const SceneId scene = createScene();
  attachCameraToScene(scene, makeEntity());
  openScene(scene);
  setCameraProjection(scene, 50, 0.5f, 200);
  const filament::Camera& camera = *sceneAt(scene)->camera;
  const float before = camera.getFieldOfViewInDegrees(filament::Camera::Fov::VERTICAL);
  EXPECT_GT(std::fabs(before - 50), 0.5f);  // stored only: no viewport yet
  setViewport(400, 200);
  EXPECT_NEAR(camera.getFieldOfViewInDegrees(filament::Camera::Fov::VERTICAL), 50, 1e-3);
  EXPECT_NEAR(camera.getNear(), 0.5f, 1e-6);
  EXPECT_NEAR(camera.getCullingFar(), 200, 1e-3);
  // A vertical 50 degrees is a half-angle of 25. At aspect 400/200 = 2 the horizontal half-angle
  // is atan(2 tan 25°) ≈ 43.0°, so about 86.0° in all.
  const double horizontal = 2 * std::atan(std::tan(25 * M_PI / 180) * 2) * 180 / M_PI;
  EXPECT_NEAR(camera.getFieldOfViewInDegrees(filament::Camera::Fov::HORIZONTAL), horizontal, 1e-3);
  setViewport(200, 400);  // the aspect follows the viewport
  // At aspect 0.5 the half-angle is atan(0.5 tan 25°) ≈ 13.1°, so about 26.3° in all.
  const double narrow = 2 * std::atan(std::tan(25 * M_PI / 180) * 0.5) * 180 / M_PI;
  EXPECT_NEAR(camera.getFieldOfViewInDegrees(filament::Camera::Fov::HORIZONTAL), narrow, 1e-3);
}

// Each refused case must leave both the stored values and the camera at the last good projection:
// 45, 0.1 and 50.
TEST_F(Scenes, ImpossibleProjectionsKeepThePreviousOne) {
  const SceneId scene = createScene();
  attachCameraToScene(scene, makeEntity());
  openScene(scene);
  setViewport(100, 100);
  setCameraProjection(scene, 45, 0.1f, 50);
  struct Case {
    float fov, near, far;
  };
  // Covers a fov that is NaN, infinite, 0, negative, 180 or 200; a near of 0, -1 or NaN; and a far
  // equal to near, below near, or NaN.
  const Case refused[] = {{NAN, 0.1f, 50}, {INFINITY, 0.1f, 50}, {0, 0.1f, 50},   {180, 0.1f, 50},
                          {-10, 0.1f, 50}, {45, 0, 50},          {45, -1, 50},    {45, 0.1f, 0.1f},
                          {45, 2, 1},      {45, 0.1f, NAN},      {45, NAN, 50},   {200, 0.1f, 50}};
  for (const Case& c : refused) {
    setCameraProjection(scene, c.fov, c.near, c.far);
    EXPECT_FLOAT_EQ(sceneAt(scene)->fov, 45);
    EXPECT_FLOAT_EQ(sceneAt(scene)->near, 0.1f);
    EXPECT_FLOAT_EQ(sceneAt(scene)->far, 50);
    EXPECT_NEAR(getCameraFov(scene, 0), 45, 1e-3);
  }
}

TEST_F(Scenes, MultiSampleCountsFollowTheSwitch) {
  const SceneId scene = createScene();
  struct Case {
    bool enabled;
    uint8_t samples;
    uint8_t expected;
  };
  // A count of 0 passes through; this Filament stores it as 1 (no multi-sampling).
  const Case cases[] = {{true, 4, 4}, {false, 4, 1}, {true, 0, 1}, {true, 8, 8}, {false, 0, 1}};
  for (const Case& c : cases) {
    setMultiSampleAntiAliasing(scene, c.enabled, c.samples);
    // getSampleCount reads back what the view stores. Disabled gives 1 whatever count was passed.
    EXPECT_EQ(sceneAt(scene)->view->getSampleCount(), c.expected) << int(c.samples) << " " << c.enabled;
  }
}

// Only the switch and the strength come from the call. Resolution 384, 6 levels, threshold on, no
// lens flare and additive blending are set by the layer each time.
TEST_F(Scenes, BloomTakesTheSwitchAndStrengthWithTheFixedValues) {
  const SceneId scene = createScene();
  setBloomOptions(scene, true, 0.3f, 2);
  filament::View::BloomOptions bloom = sceneAt(scene)->view->getBloomOptions();
  EXPECT_TRUE(bloom.enabled);
  EXPECT_FLOAT_EQ(bloom.strength, 0.3f);
  EXPECT_EQ(bloom.resolution, 384u);
  EXPECT_EQ(bloom.levels, 6);
  EXPECT_TRUE(bloom.threshold);
  EXPECT_FALSE(bloom.lensFlare);
  EXPECT_EQ(bloom.blendMode, filament::View::BloomOptions::BlendMode::ADD);
  setBloomOptions(scene, false, 0.3f, 2);
  EXPECT_FALSE(sceneAt(scene)->view->getBloomOptions().enabled);
}

}  // namespace
}  // namespace creator3d::test
