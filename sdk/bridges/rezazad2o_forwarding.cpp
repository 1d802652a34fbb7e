// The `_rezazad2o` methods that reach the engine directly: each converts its arguments once to
// the c2d function's parameter types, checks them and forwards them as converted, and answers the
// function's result; vector results come back as new script arrays; typed arrays are read as the
// engine's element type, after the numbers.

#include "bridges/rezazad2o_handler.h"

#include "c2d.h"
#include "engine/typed_array.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using Entry = Rezazad2OHandler::Entry;

// Script values as the engine's parameter types: the script's ToInt32 for integers, its number
// conversion for floats (NaN when missing), its truth value for Booleans. A float argument that is
// not finite as a float (NaN, an infinity, a missing one, or beyond the float range) is refused as
// other wrong arguments are: the call does nothing and answers what it answers for a bad id.
template <class T>
T argument(const ScriptCall& call, size_t i);
template <>
int32_t argument<int32_t>(const ScriptCall& call, size_t i) { return call.int32(i); }
template <>
float argument<float>(const ScriptCall& call, size_t i) { return static_cast<float>(call.number(i)); }
template <>
bool argument<bool>(const ScriptCall& call, size_t i) { return call.boolean(i); }

bool finite(float value) { return std::isfinite(value); }
bool finite(int32_t) { return true; }
bool finite(bool) { return true; }

template <class... A>
bool allFinite(const std::tuple<A...>& values) {
  return std::apply([](const A&... value) { return (finite(value) && ...); }, values);
}

// The arguments at `at`, each converted once, in order: a script object's valueOf runs once, and
// what was checked is what the engine gets. A method converts all its numbers before it reads a
// typed array, since a conversion may run script that changes the array.
template <class... A, size_t... I>
std::tuple<A...> numbersAt(const ScriptCall& call, const std::array<size_t, sizeof...(A)>& at,
                           std::index_sequence<I...>) {
  return std::tuple<A...>{argument<A>(call, at[I])...};  // braces: converted left to right
}
template <class... A>
std::tuple<A...> numbers(const ScriptCall& call, const std::array<size_t, sizeof...(A)>& at) {
  return numbersAt<A...>(call, at, std::index_sequence_for<A...>{});
}
template <class... A, size_t... I>
std::tuple<A...> leading(const ScriptCall& call, std::index_sequence<I...>) {
  return numbers<A...>(call, {I...});
}

// The first `count` floats of a typed array the engine reads (fewer when it holds fewer).
bool elementsFinite(const float* values, int64_t count, int64_t held) {
  for (int64_t i = 0; i < std::min(count, held); ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

template <class R, class... A>
Entry forward(const char* name, R (*function)(A...)) {
  return {name, [function](Rezazad2OHandler&, const ScriptCall& call) {
            const std::tuple<A...> arguments = leading<A...>(call, std::index_sequence_for<A...>{});
            if (!allFinite(arguments)) {
              if constexpr (std::is_void_v<R>) return call.undefined();
              else if constexpr (std::is_same_v<R, bool>) return call.result(false);
              else return call.result(0.0);
            }
            if constexpr (std::is_void_v<R>) {
              std::apply(function, arguments);
              return call.undefined();
            } else if constexpr (std::is_same_v<R, bool>) {
              return call.result(std::apply(function, arguments));
            } else {
              return call.result(static_cast<double>(std::apply(function, arguments)));
            }
          }};
}

template <size_t N>
JSValueRef makeArray(const ScriptCall& call, const std::array<float, N>& values) {
  std::array<JSValueRef, N> elements;
  for (size_t i = 0; i < N; ++i) elements[i] = JSValueMakeNumber(call.context(), values[i]);
  return JSObjectMakeArray(call.context(), N, elements.data(), nullptr);
}

// A method whose engine function writes N floats into `out`: fill gets the buffer and the
// method's arguments A, converted once; one of them not finite leaves `out` as it starts.
template <size_t N, class... A, class Fill>
Entry vector(const char* name, Fill fill, std::array<float, N> initial = {}) {
  return {name, [fill, initial](Rezazad2OHandler&, const ScriptCall& call) {
            std::array<float, N> out = initial;
            const std::tuple<A...> arguments = leading<A...>(call, std::index_sequence_for<A...>{});
            if (allFinite(arguments)) std::apply([&](A... values) { fill(out.data(), values...); }, arguments);
            return makeArray(call, out);
          }};
}

}  // namespace

std::vector<Entry> rezazad2oEngineMethods() {
  return {
      forward("version", &rezazad2oVersion),
      forward("setClearColor", &c2dSetClearColor),
      forward("createScene", &c2dCreateScene),
      forward("destroyScene", &c2dDestroyScene),
      forward("sceneSetClearColor", &c2dSceneSetClearColor),
      forward("addEntityToScene", &c2dAddEntityToScene),
      forward("removeEntityFromScene", &c2dRemoveEntityFromScene),
      forward("setLayerYSort", &c2dSetLayerYSort),
      forward("cameraSetPosition", &c2dCameraSetPosition),
      forward("cameraSetZoom", &c2dCameraSetZoom),
      forward("cameraSetRotation", &c2dCameraSetRotation),
      vector<2, int32_t, float, float>("cameraScreenToWorld", [](float* out, int32_t scene, float x, float y) {
        c2dCameraScreenToWorld(scene, out, x, y);
      }),
      vector<2, int32_t, float, float>("cameraWorldToScreen", [](float* out, int32_t scene, float x, float y) {
        c2dCameraWorldToScreen(scene, out, x, y);
      }),
      forward("createEntity", &c2dCreateEntity),
      forward("destroyEntity", &c2dDestroyEntity),
      forward("setPosition", &c2dSetPosition),
      forward("setRotation", &c2dSetRotation),
      forward("setScale", &c2dSetScale),
      forward("setLayer", &c2dSetLayer),
      forward("setZ", &c2dSetZ),
      forward("setVisible", &c2dSetVisible),
      vector<2, int32_t>("getPosition", [](float* out, int32_t entity) { c2dGetPosition(entity, out); }),
      forward("setParent", &c2dSetParent),
      forward("getParent", &c2dGetParent),
      forward("getChildCount", &c2dGetChildCount),
      forward("getChild", &c2dGetChild),
      vector<2, int32_t>("getWorldPosition", [](float* out, int32_t entity) { c2dGetWorldPosition(entity, out); }),
      vector<6, int32_t>("getWorldMatrix", [](float* out, int32_t entity) { c2dGetWorldMatrix(entity, out); }),
      vector<2, int32_t, float, float>("worldToLocal", [](float* out, int32_t entity, float x, float y) {
        c2dWorldToLocal(entity, out, x, y);
      }),
      vector<2, int32_t, float, float>("localToWorld", [](float* out, int32_t entity, float x, float y) {
        c2dLocalToWorld(entity, out, x, y);
      }),
      vector<5, int32_t>("getLocalTransform", [](float* out, int32_t entity) { c2dGetLocalTransform(entity, out); },
                         {0, 0, 0, 1, 1}),
      forward("setSprite", &c2dSetSprite),
      forward("setSpriteFrame", &c2dSetSpriteFrame),
      forward("setSpriteFramePx", &c2dSetSpriteFramePx),
      forward("setSpriteSize", &c2dSetSpriteSize),
      forward("setSpriteAnchor", &c2dSetSpriteAnchor),
      forward("setSpriteColor", &c2dSetSpriteColor),
      forward("setSpriteOpacity", &c2dSetSpriteOpacity),
      forward("setSpriteFlip", &c2dSetSpriteFlip),
      forward("getTextureWidth", &c2dGetTextureWidth),
      forward("getTextureHeight", &c2dGetTextureHeight),
      forward("destroyTexture", &c2dDestroyTexture),
      forward("setDefaultFilter", &c2dSetDefaultFilter),
      {"defineAnimation", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto [entity, fps, loop] = numbers<int32_t, float, bool>(c, {0, 2, 3});
         const auto frames = ElementsAs<float>::read(c.context(), c.arg(1));
         if (!frames) return c.result(-1.0);
         // frameCount from the array's own length; the engine refuses it when the bytes fall short.
         const int64_t frameCount = frames->length() / 4;
         if (frameCount > INT32_MAX || !finite(fps) || !elementsFinite(frames->data(), frameCount * 4, frames->count()))
           return c.result(-1.0);
         return c.result(static_cast<double>(
             c2dDefineAnimation(entity, frames->data(), static_cast<int32_t>(frameCount), fps, loop, frames->count())));
       }},
      forward("playAnimation", &c2dPlayAnimation),
      forward("stopAnimation", &c2dStopAnimation),
      forward("setAnimationSpeed", &c2dSetAnimationSpeed),
      forward("getAnimationFrame", &c2dGetAnimationFrame),
      {"createTilemap", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto numbers7 = numbers<int32_t, int32_t, int32_t, float, float, int32_t, int32_t>(c, {0, 1, 2, 3, 4, 5, 6});
         const auto tiles = ElementsAs<int32_t>::read(c.context(), c.arg(7));
         if (!tiles || !allFinite(numbers7)) return c.result(0.0);
         const auto [texture, cols, rows, tileW, tileH, atlasCols, atlasRows] = numbers7;
         return c.result(static_cast<double>(
             c2dCreateTilemap(texture, cols, rows, tileW, tileH, atlasCols, atlasRows, tiles->data(), tiles->count())));
       }},
      forward("setTile", &c2dSetTile),
      {"bulkSetPositions", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto [count] = numbers<int32_t>(c, {2});
         const auto ids = ElementsAs<int32_t>::read(c.context(), c.arg(0));
         const auto xy = ElementsAs<float>::read(c.context(), c.arg(1));
         if (ids && xy && elementsFinite(xy->data(), 2 * static_cast<int64_t>(count), xy->count()))
           c2dBulkSetPositions(ids->data(), xy->data(), count, ids->count(), xy->count());
         return c.undefined();
       }},
      forward("physicsHasSupport", &c2dPhysicsHasSupport),
      forward("physicsConfigure", &c2dPhysicsConfigure),
      forward("physicsCreateBody", &c2dPhysicsCreateBody),
      forward("physicsRemoveBody", &c2dPhysicsRemoveBody),
      forward("physicsAddBox", &c2dPhysicsAddBox),
      forward("physicsAddCircle", &c2dPhysicsAddCircle),
      forward("physicsAddCapsule", &c2dPhysicsAddCapsule),
      forward("physicsAddSegment", &c2dPhysicsAddSegment),
      {"physicsAddPolygon", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto settings = numbers<int32_t, int32_t, float, float, float, bool>(c, {0, 2, 3, 4, 5, 6});
         const auto points = ElementsAs<float>::read(c.context(), c.arg(1));
         const auto [body, count, density, friction, restitution, isSensor] = settings;
         if (points && allFinite(settings) && elementsFinite(points->data(), 2 * static_cast<int64_t>(count), points->count()))
           c2dPhysicsAddPolygon(body, points->data(), count, density, friction, restitution, isSensor, points->count());
         return c.undefined();
       }},
      forward("physicsSetLinearVelocity", &c2dPhysicsSetLinearVelocity),
      vector<2, int32_t>("physicsGetLinearVelocity", [](float* out, int32_t body) {
        c2dPhysicsGetLinearVelocity(body, out);
      }),
      forward("physicsSetAngularVelocity", &c2dPhysicsSetAngularVelocity),
      forward("physicsApplyLinearImpulse", &c2dPhysicsApplyLinearImpulse),
      forward("physicsApplyForce", &c2dPhysicsApplyForce),
      forward("physicsSetTransform", &c2dPhysicsSetTransform),
      forward("physicsSetFixedRotation", &c2dPhysicsSetFixedRotation),
      forward("physicsSetGravityScale", &c2dPhysicsSetGravityScale),
      forward("physicsSetLinearDamping", &c2dPhysicsSetLinearDamping),
      forward("physicsSetBullet", &c2dPhysicsSetBullet),
      forward("physicsSetEnabled", &c2dPhysicsSetEnabled),
      vector<7, float, float, float, float>("physicsRaycastClosest", [](float* out, float x1, float y1, float x2, float y2) {
        c2dPhysicsRaycastClosest(out, x1, y1, x2, y2);
      }),
      forward("physicsOverlapPoint", &c2dPhysicsOverlapPoint),
      forward("pickSprite", &c2dPickSprite),
  };
}

}  // namespace vantrel
