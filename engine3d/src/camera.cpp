// Cameras, their projection, and the projection scale that materials read.
#include "camera.h"

#include <filament/Camera.h>
#include <filament/Engine.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/View.h>
#include <math/mat4.h>
#include <utils/EntityManager.h>

#include <cmath>
#include <numbers>

namespace creator3d {
namespace {

// Materials are told the new scale only when it moved by this many pixels.
constexpr float kScaleThreshold = 20;

bool declaresProjectionScale(const filament::MaterialInstance& instance) {
  return instance.getMaterial()->hasParameter(kProjectionScaleParameter);
}

// Sets float4 (scale, 0, 0, 1) only on instances whose material declares
// kProjectionScaleParameter. Other instances are left untouched.
void giveProjectionScale(filament::MaterialInstance& instance, float scale) {
  if (declaresProjectionScale(instance)) {
    instance.setParameter(kProjectionScaleParameter, filament::math::float4{scale, 0, 0, 1});
  }
}

}  // namespace

// Rejects NaN and infinities first. After that, fov must lie strictly between 0 and 180 degrees
// and far must exceed a positive near. For example, (60, 0.1, 100) passes and (60, 1, 1) does not.
bool isPossibleProjection(float fov, float near, float far) {
  return std::isfinite(fov) && std::isfinite(near) && std::isfinite(far) && fov > 0 && fov < 180 && near > 0 &&
         far > near;
}

void applyProjection(SceneStruct& scene) {
  const LayerState& state = layer();
  // Without a camera or with a zero viewport side it does nothing, which also avoids dividing by a
  // zero height. The scene keeps its stored fov, near and far either way.
  if (scene.camera == nullptr || state.currentViewportWidth == 0 || state.currentViewportHeight == 0) return;
  const double aspect = double(state.currentViewportWidth) / double(state.currentViewportHeight);
  scene.camera->setProjection(double(scene.fov), aspect, double(scene.near), double(scene.far),
                              filament::Camera::Fov::VERTICAL);
}

void publishProjectionScale() {
  LayerState& state = layer();
  const SceneStruct* scene = state.currentScene;
  if (scene == nullptr || scene->camera == nullptr) return;
  const float fov = scene->camera->getFieldOfViewInDegrees(filament::Camera::Fov::VERTICAL);
  const float height = static_cast<float>(scene->view->getViewport().height);
  // Pixels per unit of height at view distance 1: height / (2 tan(fov/2)), with fov*pi/360 being
  // the half angle in radians. A 1080-pixel viewport at 90 degrees gives 1080 / 2 = 540.
  const float scale = height / (2.0f * std::tan(fov * std::numbers::pi_v<float> / 360.0f));
  // Materials are updated only when the scale moves at least kScaleThreshold from the last
  // published value, so 540 after 530 changes nothing. A non-finite scale is ignored.
  if (!std::isfinite(scale) || std::fabs(scale - state.lastPerspScale) < kScaleThreshold) return;
  state.lastPerspScale = scale;
  for (filament::MaterialInstance* instance : state.materialInstances) giveProjectionScale(*instance, scale);
}

uint32_t adoptMaterialInstance(filament::MaterialInstance* instance) {
  LayerState& state = layer();
  // A new instance gets the last published scale at once, since publishProjectionScale only
  // reaches instances already in the list. The returned id is the instance's index in that list.
  giveProjectionScale(*instance, state.lastPerspScale);
  state.createdInstances.insert(instance);
  state.materialInstances.push_back(instance);
  return static_cast<uint32_t>(state.materialInstances.size() - 1);
}

float projectionScale() { return layer().lastPerspScale; }

void attachCameraToScene(SceneId sceneId, EntityId entity) {
  LayerState& state = layer();
  SceneStruct* scene = sceneAt(sceneId);
  const utils::Entity e = toEntity(entity);
  if (scene == nullptr || !isScriptEntity(entity)) return;
  filament::Camera* camera = state.engine->getCameraComponent(e);
  // Reuses the entity's existing camera component when it has one, so one entity can serve several
  // scenes.
  if (camera == nullptr) camera = state.engine->createCamera(e);
  scene->camera = camera;
  scene->view->setCamera(camera);
  // Linked scenes get the same camera object, but only this scene's projection is applied here.
  for (SceneId linked : scene->linkedScenes) {
    if (SceneStruct* other = sceneAt(linked)) {
      other->camera = camera;
      other->view->setCamera(camera);
    }
  }
  applyProjection(*scene);
}

void setCameraProjection(SceneId sceneId, float fov, float near, float far) {
  LayerState& state = layer();
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr || !isPossibleProjection(fov, near, far)) return;
  scene->fov = fov;
  scene->near = near;
  scene->far = far;
  applyProjection(*scene);
  // Only the current scene's projection feeds the scale that materials read.
  if (scene == state.currentScene) publishProjectionScale();
}

float getCameraFov(SceneId sceneId, uint8_t direction) {
  const SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr || scene->camera == nullptr) return 0;
  return scene->camera->getFieldOfViewInDegrees(direction == 0 ? filament::Camera::Fov::VERTICAL
                                                               : filament::Camera::Fov::HORIZONTAL);
}

void getCameraViewDirection(SceneId sceneId, float x, float y, float* out) {
  if (out == nullptr) return;
  out[0] = out[1] = out[2] = 0;
  const LayerState& state = layer();
  const SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr || scene->camera == nullptr) return;
  const filament::Viewport& viewport = scene->view->getViewport();
  if (viewport.width == 0 || viewport.height == 0) return;
  const float width = static_cast<float>(viewport.width);
  const float height = static_cast<float>(viewport.height);
  // Maps window coordinates, scaled by the density into pixels, to -1..1 across the viewport. v is
  // flipped so that smaller y gives larger v. A point at the viewport's centre gives u = v = 0.
  const float u = (x * state.densityX - static_cast<float>(viewport.left)) * 2 / width - 1;
  const float v = 1 - (y * state.densityY - static_cast<float>(viewport.bottom)) * 2 / height;
  const float t = std::tan(scene->camera->getFieldOfViewInDegrees(filament::Camera::Fov::VERTICAL) *
                           std::numbers::pi_v<float> / 360.0f);
  // Places the ray on the plane z = -1, scaled by the half-angle tangent and by the aspect on x,
  // then normalises it. The loop below rotates it by the upper 3x3 of the camera's model matrix,
  // ignoring translation.
  filament::math::float3 ray{width / height * t * u, t * v, -1.0f};
  ray /= std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
  const filament::math::mat4f model = scene->camera->getModelMatrix();
  for (int i = 0; i < 3; ++i) out[i] = model[0][i] * ray.x + model[1][i] * ray.y + model[2][i] * ray.z;
}

}  // namespace creator3d
