// The scene camera and the conversions between view points (top-left origin, y down) and world
// points (y up).
#include <cmath>

#include "c2d.h"
#include "change_count.h"
#include "out_point.h"
#include "tables.h"

using namespace engine2d;

namespace {

struct ViewSize {
  float w, h;  // points
};

// The pixel viewport divided by the density, e.g. 1920 × 1080 at density 2 gives 960 × 540 points.
ViewSize viewSizeInPoints() {
  const float d = effectiveDensity();
  return ViewSize{static_cast<float>(g_viewportW) / d, static_cast<float>(g_viewportH) / d};
}

}  // namespace

extern "C" {

void c2dCameraSetPosition(Scene2DId scene, float x, float y) {
  noteChange();
  if (!isLiveScene(scene)) return;
  g_scenes[scene].camera.x = x;
  g_scenes[scene].camera.y = y;
}

void c2dCameraSetZoom(Scene2DId scene, float zoom) {
  noteChange();
  if (!isLiveScene(scene)) return;
  // Written so that NaN also falls to the minimum and never reaches a division.
  g_scenes[scene].camera.zoom = zoom >= kMinZoom ? zoom : kMinZoom;
}

void c2dCameraSetRotation(Scene2DId scene, float degrees) {
  noteChange();
  if (!isLiveScene(scene)) return;
  // Kept in radians, the unit the conversions below pass to cos and sin.
  g_scenes[scene].camera.rotation = degrees * kDegreesToRadians;
}

void c2dCameraScreenToWorld(Scene2DId scene, float* out, float x, float y) {
  if (!isLiveScene(scene)) return writePoint(out, 0, 0);
  const Camera2D& cam = g_scenes[scene].camera;
  const ViewSize v = viewSizeInPoints();
  // The offset from the view's centre in world units: with a 960-point width, zoom 1 and x = 720,
  // (1.5 − 1) × 480 gives 240; y is flipped so the top edge gives +h/2.
  const float ox = (2.0f * x / v.w - 1.0f) * v.w / (2.0f * cam.zoom);
  const float oy = (1.0f - 2.0f * y / v.h) * v.h / (2.0f * cam.zoom);
  // The offset is turned by the camera's rotation, then moved to the camera's position.
  const float c = std::cos(cam.rotation);
  const float s = std::sin(cam.rotation);
  writePoint(out, cam.x + c * ox - s * oy, cam.y + s * ox + c * oy);
}

void c2dCameraWorldToScreen(Scene2DId scene, float* out, float x, float y) {
  if (!isLiveScene(scene)) return writePoint(out, 0, 0);
  const Camera2D& cam = g_scenes[scene].camera;
  const ViewSize v = viewSizeInPoints();
  const float dx = x - cam.x;
  const float dy = y - cam.y;
  const float c = std::cos(cam.rotation);
  const float s = std::sin(cam.rotation);
  // The inverse: the offset from the camera is turned by the negative angle and scaled to −1 .. 1
  // across the view, so the camera's own position maps to (w/2, h/2).
  const float nx = (c * dx + s * dy) / (v.w / (2.0f * cam.zoom));
  const float ny = (-s * dx + c * dy) / (v.h / (2.0f * cam.zoom));
  writePoint(out, (nx + 1.0f) / 2.0f * v.w, (1.0f - ny) / 2.0f * v.h);
}

}  // extern "C"
