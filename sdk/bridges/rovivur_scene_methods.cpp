// `_creator` methods of scenes, cameras, lights, the image-based light and the skybox.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "services/resources/vantrel_resources.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// The runtime's default image-based light, read once: a loop of setDefaultIbl reads no file.
// Its absence ends the process with the lookup's own message.
const std::vector<uint8_t>& defaultIblBytes() {
  // As a function-local static, the lambda runs on the first call only and later callers share the
  // vector; an empty file leaves it empty, which setDefaultIbl refuses.
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream file(VantrelResources::url("ibl", "ktx"), std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }();
  return bytes;
}

// Scene table; only getCameraFov and getCameraViewDirection are listed in drawsNothing, so every
// other call here counts as a frame change.
constexpr CreatorMethod kSceneMethods[] = {
    {"createScene", [](Bridge, Call call) { return call.result(static_cast<double>(creator3d::createScene())); }},
    {"openScene",
     [](Bridge bridge, Call call) {
       // Whatever the id: the render flag and the host's view follow every open, so a scene the
       // layer refused (no 3D engine) shows as an empty view instead of no view at all.
       bridge.openScene(call.context(), sceneId(call, 0));
       return call.undefined();
     }},
    {"closeScene",
     [](Bridge bridge, Call call) {
       // Does nothing when no scene context is recorded; see RovivurUZIveruvu::closeScene.
       bridge.closeScene();
       return call.undefined();
     }},
    {"attachCameraToAR",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto entity = id(call, 1);
       // Attaches the camera entity to the given scene; both ids must pass.
       if (scene && entity) creator3d::attachCameraToScene(*scene, *entity);
       return call.undefined();
     }},
    {"setCameraProjection",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto fov = real(call, 1), nearPlane = real(call, 2), farPlane = real(call, 3);
       // Field of view, near and far are arguments 1 to 3; one bad value skips the whole
       // projection.
       if (scene && fov && nearPlane && farPlane) creator3d::setCameraProjection(*scene, *fov, *nearPlane, *farPlane);
       return call.undefined();
     }},
    {"getCameraFov",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto direction = u8(call, 1);
       // If either id is missing, the answer is 0 and the layer is not asked.
       return call.result(static_cast<double>(scene && direction ? creator3d::getCameraFov(*scene, *direction) : 0.0f));
     }},
    {"getCameraViewDirection",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto x = real(call, 1), y = real(call, 2);
       std::span<uint8_t> bytes = floatBytes(call, 3, 3);
       // The out array (argument 3) must hold at least three floats, or nothing is read or
       // written.
       if (!scene || !x || !y || bytes.empty()) return call.undefined();
       float out[3];
       // The array's current floats are copied in first, so the layer receives them as its
       // starting values.
       readFloats(bytes, out, 3);
       creator3d::getCameraViewDirection(*scene, *x, *y, out);
       // The layer's result then replaces the three floats in the script's array.
       writeFloats(bytes, out, 3);
       return call.undefined();
     }},
    {"setSceneMultiSampleAntiAliasing",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto samples = u8(call, 2);
       // Argument order is scene, switch, then sample count, so the count is argument 2.
       if (scene && samples) creator3d::setMultiSampleAntiAliasing(*scene, call.boolean(1), *samples);
       return call.undefined();
     }},
    {"setBloomOptions",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto strength = real(call, 2);
       const auto quality = u8(call, 3);
       // The order is scene, switch, strength, quality; the switch is not checked.
       if (scene && strength && quality) creator3d::setBloomOptions(*scene, call.boolean(1), *strength, *quality);
       return call.undefined();
     }},
    {"setSkybox",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto rgb = id(call, 1);
       // The colour travels as an id-checked integer.
       if (scene && rgb) creator3d::setSkybox(*scene, *rgb);
       return call.undefined();
     }},
    {"setDefaultIbl",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto intensity = real(call, 1);
       if (!scene || !intensity) return call.undefined();
       const std::vector<uint8_t>& bytes = defaultIblBytes();
       // An empty file, or one too big for int32_t, is refused, so the cast below keeps the size.
       if (bytes.empty() || bytes.size() > INT32_MAX) return call.undefined();
       creator3d::createIblLight(*scene, bytes.data(), static_cast<int32_t>(bytes.size()), *intensity);
       return call.undefined();
     }},
    {"createSunLight",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto x = real(call, 1), y = real(call, 2), z = real(call, 3), intensity = real(call, 4);
       const auto rgb = id(call, 5);
       const auto shadows = u8(call, 6);
       // All seven arguments must pass, or no light is made.
       if (entity && x && y && z && intensity && rgb && shadows) {
         creator3d::createSunLight(*entity, *x, *y, *z, *intensity, *rgb, *shadows);
       }
       return call.undefined();
     }},
    {"addEntityToScene",
     [](Bridge, Call call) {
       const auto scene = sceneId(call, 0);
       const auto entity = id(call, 1);
       // Both ids must pass before the entity joins the scene.
       if (scene && entity) creator3d::addEntityToScene(*scene, *entity);
       return call.undefined();
     }},
    {"removeEntityFromScene",
     [](Bridge, Call call) {
       const auto scene = id(call, 0);  // not consulted: the scene holding the entity decides
       const auto entity = id(call, 1);
       // The removal goes through only when both argument ids pass their checks.
       if (scene && entity) creator3d::removeEntityFromScene(*scene, *entity);
       return call.undefined();
     }},
};

}  // namespace

// Exposes the static table, valid for the whole run.
std::span<const CreatorMethod> creatorSceneMethods() { return kSceneMethods; }

}  // namespace vantrel
