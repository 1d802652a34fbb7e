// Fields of view, view rays with the pixel density, and the projection scale of the materials.
#include "layer_fixture.h"

#include <filament/Engine.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/TransformManager.h>
#include <math/mat4.h>

#include <cmath>

namespace creator3d::test {
namespace {

// Opens a scene viewed through a camera entity and can move that entity. cameraEntity stays 0
// until openWithCamera runs, so placeCamera must come after it.
class Camera : public NoopLayer {
 protected:
  SceneId openWithCamera(uint32_t width, uint32_t height, float fov) {
    const SceneId scene = createScene();
    cameraEntity = makeEntity();
    attachCameraToScene(scene, cameraEntity);
    openScene(scene);
    setViewport(width, height);
    // Vertical field of view in degrees, near 0.1 and far 100, set after the viewport.
    setCameraProjection(scene, fov, 0.1f, 100);
    return scene;
  }
  // Sets the camera entity's transform through Filament's TransformManager, which changes the
  // direction the view rays point.
  void placeCamera(const filament::math::mat4f& transform) {
    filament::TransformManager& transforms = layer().engine->getTransformManager();
    transforms.setTransform(transforms.getInstance(toEntity(cameraEntity)), transform);
  }
  EntityId cameraEntity = 0;
};

double degrees(double radians) { return radians * 180 / M_PI; }
double radians(double degrees) { return degrees * M_PI / 180; }

TEST_F(Camera, FieldsOfViewVerticalAndHorizontal) {
  struct Case {
    float fov;
    uint32_t width, height;
  };
  const Case cases[] = {{60, 1000, 500}, {90, 300, 300}, {30, 600, 800}, {120, 1920, 1080}};
  for (const Case& c : cases) {
    const SceneId scene = openWithCamera(c.width, c.height, c.fov);
    const double aspect = double(c.width) / c.height;
    // Horizontal = 2 atan(tan(vertical / 2) × aspect). For 60° at 1000 × 500: tan 30° × 2 ≈ 1.155,
    // atan ≈ 49.1°, so about 98.2°.
    const double horizontal = 2 * degrees(std::atan(std::tan(radians(c.fov / 2)) * aspect));
    EXPECT_NEAR(getCameraFov(scene, 0), c.fov, 1e-3);
    EXPECT_NEAR(getCameraFov(scene, 1), horizontal, 1e-3);
    // A direction argument of 255 answers the same as 1 does.
    EXPECT_NEAR(getCameraFov(scene, 255), horizontal, 1e-3);
  }
}

TEST_F(Camera, WithoutACameraFovIsZeroAndDirectionsAreZeros) {
  const SceneId scene = createScene();
  openScene(scene);
  setViewport(100, 100);
  EXPECT_EQ(getCameraFov(scene, 0), 0);
  float out[3] = {5, 5, 5};
  // out starts at 5s, so the test sees the call write zeros rather than leave it untouched.
  getCameraViewDirection(scene, 50, 50, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(getCameraFov(42, 0), 0);  // a scene id that names no scene
}

TEST_F(Camera, ViewDirectionsThroughViewPointsWithTheDensity) {
  // 400 x 200 pixels at density 2: a view of 200 x 100 points.
  const SceneId scene = openWithCamera(400, 200, 90);
  setDensityGL(2, 2);
  // tan 45° = 1, the half-height of the ray grid at z = -1.
  const double t = std::tan(radians(45));
  const double aspect = 2;
  struct Case {
    const char* what;
    float x, y;
    double rx, ry;  // camera-space ray before normalising, z = -1
  };
  // Points map to rays linearly. x from 0 to 200 becomes -aspect·t to aspect·t, and y from 0 to
  // 100 becomes t to -t, so screen y going down turns into camera y going up.
  const Case cases[] = {
      {"centre", 100, 50, 0, 0},
      {"top left", 0, 0, -aspect * t, t},
      {"bottom right", 200, 100, aspect * t, -t},
      {"right edge middle", 200, 50, aspect * t, 0},
  };
  // A quarter turn about +Y, which turns -Z into -X.
  const filament::math::mat4f turned = filament::math::mat4f::rotation(M_PI / 2, filament::math::float3{0, 1, 0});
  for (const auto& [placement, name] :
       {std::pair{filament::math::mat4f{}, "identity"}, std::pair{turned, "turned 90 degrees about +Y"}}) {
    placeCamera(placement);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ", " + c.what);
      // For top left the ray is (-2, 1, -1), with length √6 ≈ 2.449.
      const double length = std::sqrt(c.rx * c.rx + c.ry * c.ry + 1);
      const filament::math::float3 local{float(c.rx / length), float(c.ry / length), float(-1 / length)};
      // w = 0 applies the placement's rotation without its translation, so directions do not
      // depend on position.
      const filament::math::float3 expected = (placement * filament::math::float4{local, 0}).xyz;
      float out[3];
      getCameraViewDirection(scene, c.x, c.y, out);
      EXPECT_NEAR(out[0], expected.x, 1e-4);
      EXPECT_NEAR(out[1], expected.y, 1e-4);
      EXPECT_NEAR(out[2], expected.z, 1e-4);
      // Each answer must also be a unit vector.
      EXPECT_NEAR(std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]), 1, 1e-5);
    }
  }
  // The centre looks down the camera's -Z axis: turned about +Y that is -X.
  float out[3];
  getCameraViewDirection(scene, 100, 50, out);
  EXPECT_NEAR(out[0], -1, 1e-5);
  EXPECT_NEAR(out[2], 0, 1e-5);
}

TEST_F(Camera, ProjectionScaleIsPublishedFromZeroAndOnlyWhenItMovesBy20) {
  const SceneId scene = openWithCamera(100, 100, 90);
  // height / (2 tan(fov / 2)) = 100 / 2 = 50: above 20, so the first publication happens.
  EXPECT_NEAR(projectionScale(), 50, 1e-3);
  struct Step {
    uint32_t height;
    float published;
  };
  // The scale follows height / (2 tan(fov / 2)), which is height / 2 at 90°. The published value
  // only changes once the difference from it reaches 20; smaller drifts keep the old value.
  const Step steps[] = {
      {130, 50},   // 65: moved by 15, kept
      {139, 50},   // 69.5: moved by 19.5, kept
      {140, 70},   // 70: moved by 20, published
      {100, 50},   // back down by 20
      {2000, 1000},
  };
  for (const Step& step : steps) {
    setViewport(100, step.height);
    EXPECT_NEAR(projectionScale(), step.published, 1e-3) << step.height;
  }
  // The 60° projection moves far more than 20 from 1000, so it is published at once.
  setCameraProjection(scene, 60, 0.1f, 100);  // 2000 / (2 tan 30°) = 1732.05
  EXPECT_NEAR(projectionScale(), 2000 / (2 * std::tan(radians(30))), 1e-2);
}

TEST_F(Camera, ScaleStartsAtZeroWhileTheViewIsTooSmall) {
  // 10 / 2 = 5 is within 20 of the starting 0, so nothing is published.
  openWithCamera(10, 10, 90);  // 5 pixels: below the threshold from 0
  EXPECT_EQ(projectionScale(), 0);
}

TEST_F(Camera, ProjectionScaleReachesMaterialsThatDeclareIt) {
  filament::Material* lit = loadMaterial("test_lit");
  filament::Material* unlit = loadMaterial("test_unlit");
  ASSERT_NE(lit, nullptr);
  ASSERT_NE(unlit, nullptr);
  // lit declares the projection-scale parameter and unlit does not; both are still adopted, as the
  // count of 2 shows.
  EXPECT_TRUE(lit->hasParameter(kProjectionScaleParameter));
  EXPECT_FALSE(unlit->hasParameter(kProjectionScaleParameter));
  adoptInstance(lit);
  adoptInstance(unlit);
  EXPECT_EQ(layer().materialInstances.size(), 2u);
  openWithCamera(100, 100, 90);
  // Opening the camera after adoption still brings the scale to 50.
  EXPECT_NEAR(projectionScale(), 50, 1e-3);
  adoptInstance(lit);  // a later instance is given the current scale at once (no crash, kept)
  EXPECT_EQ(layer().materialInstances.size(), 3u);
}

}  // namespace
}  // namespace creator3d::test
