// Conversions between view points (top-left origin, y down) and world points (y up).
#include <cmath>
#include <limits>

#include "engine2d_fixture.h"

using namespace engine2d;

namespace {

std::array<float, 2> toWorld(Scene2DId s, float x, float y) {
  std::array<float, 2> out{-99, -99};
  c2dCameraScreenToWorld(s, out.data(), x, y);
  return out;
}

std::array<float, 2> toView(Scene2DId s, float x, float y) {
  std::array<float, 2> out{-99, -99};
  c2dCameraWorldToScreen(s, out.data(), x, y);
  return out;
}

}  // namespace

TEST_F(Engine2D, ViewCentreShowsTheCameraPosition) {
  struct Case {
    int32_t w, h;
    float density, zoom, degrees, camX, camY;
  };
  const Case cases[] = {
      {800, 600, 1, 1, 0, 0, 0},       {1600, 1200, 2, 1, 0, 10, -20},
      {1600, 1200, 2, 3, 45, -5, 7},   {300, 900, 3, 0.25f, -90, 100, 100},
      {1, 1, 1, 1, 0, 1, 2},
  };
  for (const Case& c : cases) {
    engine2d::resetTables();
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " d" << c.density << " z" << c.zoom
                                    << " r" << c.degrees);
    const Scene2DId s = c2dCreateScene();
    c2dSetViewport(c.w, c.h);
    c2dSetDensity(c.density);
    c2dCameraSetZoom(s, c.zoom);
    c2dCameraSetRotation(s, c.degrees);
    c2dCameraSetPosition(s, c.camX, c.camY);
    const float vw = c.w / c.density;
    const float vh = c.h / c.density;
    EXPECT_POINT_NEAR(toWorld(s, vw / 2, vh / 2), c.camX, c.camY, 1e-3f);
    EXPECT_POINT_NEAR(toView(s, c.camX, c.camY), vw / 2, vh / 2, 1e-3f);
    // Round trips through both conversions return the view point passed in.
    const float points[][2] = {{0, 0}, {vw, vh}, {vw * 0.3f, vh * 0.9f}, {-20, 15}};
    for (const auto& p : points) {
      const auto w = toWorld(s, p[0], p[1]);
      EXPECT_POINT_NEAR(toView(s, w[0], w[1]), p[0], p[1], 1e-2f);
    }
  }
}

TEST_F(Engine2D, ZoomDensityAndRotationScaleTheView) {
  const Scene2DId s = c2dCreateScene();
  c2dSetViewport(1600, 1200);
  c2dSetDensity(2);  // 800 × 600 points
  // The top-left corner is half a view left and up of the centre; y flips.
  EXPECT_POINT_NEAR(toWorld(s, 0, 0), -400, 300, 1e-3f);
  c2dCameraSetZoom(s, 2);  // everything twice as large
  EXPECT_POINT_NEAR(toWorld(s, 0, 0), -200, 150, 1e-3f);
  EXPECT_POINT_NEAR(toView(s, 100, 0), 600, 300, 1e-3f);
  c2dCameraSetZoom(s, 1);
  // A camera turned counter-clockwise shows the world turned clockwise: a point to the right
  // of the camera appears below the centre.
  c2dCameraSetRotation(s, 90);
  EXPECT_POINT_NEAR(toView(s, 100, 0), 400, 400, 1e-3f);
  EXPECT_POINT_NEAR(toWorld(s, 500, 300), 0, 100, 1e-3f);
}

TEST_F(Engine2D, ZoomIsKeptAboveAMillionth) {
  const Scene2DId s = c2dCreateScene();
  const float zooms[] = {0, -4, std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::infinity()};
  for (float z : zooms) {
    c2dCameraSetZoom(s, z);
    EXPECT_EQ(g_scenes[s].camera.zoom, 0.000001f) << z;
  }
  c2dCameraSetZoom(s, 3);
  EXPECT_EQ(g_scenes[s].camera.zoom, 3);
  c2dSetViewport(100, 100);
  c2dCameraSetZoom(s, 0);
  const auto w = toWorld(s, 0, 0);
  EXPECT_TRUE(std::isfinite(w[0]) && std::isfinite(w[1]));
}

TEST_F(Engine2D, TinyDensityCountsAsOne) {
  const Scene2DId s = c2dCreateScene();
  c2dSetViewport(200, 100);
  g_density = 0.0000001f;  // as if set behind the setter's back
  EXPECT_POINT_NEAR(toWorld(s, 0, 0), -100, 50, 1e-3f);
}
