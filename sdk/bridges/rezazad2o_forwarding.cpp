// The `_rezazad2o` methods that reach the engine directly: each forwards its arguments, converted
// to the c2d function's parameter types, and answers its result; vector results come back as
// new script arrays; typed arrays are read as the engine's element type.

#include "bridges/rezazad2o_handler.h"

#include "c2d.h"
#include "engine/typed_array.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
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

bool finiteFloat(const ScriptCall& call, size_t i) { return std::isfinite(argument<float>(call, i)); }

bool finite(float value) { return std::isfinite(value); }
bool finite(int32_t) { return true; }
bool finite(bool) { return true; }

// The first `count` floats of a typed array the engine reads (fewer when it holds fewer).
bool elementsFinite(const float* values, int64_t count, int64_t held) {
  for (int64_t i = 0; i < std::min(count, held); ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

// Each argument is converted once (a script object's valueOf runs once), in order.
template <class R, class... A, size_t... I>
JSValueRef invoke(R (*function)(A...), const ScriptCall& call, std::index_sequence<I...>) {
  const std::tuple<A...> arguments{argument<A>(call, I)...};
  if (!(finite(std::get<I>(arguments)) && ...)) {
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
}

template <class R, class... A>
Entry forward(const char* name, R (*function)(A...)) {
  return {name, [function](Rezazad2OHandler&, const ScriptCall& call) {
            return invoke(function, call, std::index_sequence_for<A...>{});
          }};
}

template <size_t N>
JSValueRef makeArray(const ScriptCall& call, const std::array<float, N>& values) {
  std::array<JSValueRef, N> elements;
  for (size_t i = 0; i < N; ++i) elements[i] = JSValueMakeNumber(call.context(), values[i]);
  return JSObjectMakeArray(call.context(), N, elements.data(), nullptr);
}

// A method whose engine function writes N floats into `out`: fill gets the call and the buffer.
// Its float arguments are `floats`; one of them not finite leaves `out` as it starts.
template <size_t N, class Fill>
Entry vector(const char* name, Fill fill, std::array<float, N> initial = {},
             std::initializer_list<size_t> floats = {}) {
  const std::vector<size_t> checked(floats);
  return {name, [fill, initial, checked](Rezazad2OHandler&, const ScriptCall& call) {
            std::array<float, N> out = initial;
            if (std::all_of(checked.begin(), checked.end(), [&call](size_t i) { return finiteFloat(call, i); }))
              fill(call, out.data());
            return makeArray(call, out);
          }};
}

float f(const ScriptCall& call, size_t i) { return argument<float>(call, i); }
int32_t n(const ScriptCall& call, size_t i) { return call.int32(i); }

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
      vector<2>("cameraScreenToWorld", [](const ScriptCall& c, float* out) { c2dCameraScreenToWorld(n(c, 0), out, f(c, 1), f(c, 2)); }, {}, {1, 2}),
      vector<2>("cameraWorldToScreen", [](const ScriptCall& c, float* out) { c2dCameraWorldToScreen(n(c, 0), out, f(c, 1), f(c, 2)); }, {}, {1, 2}),
      forward("createEntity", &c2dCreateEntity),
      forward("destroyEntity", &c2dDestroyEntity),
      forward("setPosition", &c2dSetPosition),
      forward("setRotation", &c2dSetRotation),
      forward("setScale", &c2dSetScale),
      forward("setLayer", &c2dSetLayer),
      forward("setZ", &c2dSetZ),
      forward("setVisible", &c2dSetVisible),
      vector<2>("getPosition", [](const ScriptCall& c, float* out) { c2dGetPosition(n(c, 0), out); }),
      forward("setParent", &c2dSetParent),
      forward("getParent", &c2dGetParent),
      forward("getChildCount", &c2dGetChildCount),
      forward("getChild", &c2dGetChild),
      vector<2>("getWorldPosition", [](const ScriptCall& c, float* out) { c2dGetWorldPosition(n(c, 0), out); }),
      vector<6>("getWorldMatrix", [](const ScriptCall& c, float* out) { c2dGetWorldMatrix(n(c, 0), out); }),
      vector<2>("worldToLocal", [](const ScriptCall& c, float* out) { c2dWorldToLocal(n(c, 0), out, f(c, 1), f(c, 2)); }, {}, {1, 2}),
      vector<2>("localToWorld", [](const ScriptCall& c, float* out) { c2dLocalToWorld(n(c, 0), out, f(c, 1), f(c, 2)); }, {}, {1, 2}),
      vector<5>("getLocalTransform", [](const ScriptCall& c, float* out) { c2dGetLocalTransform(n(c, 0), out); },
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
         const auto frames = ElementsAs<float>::read(c.context(), c.arg(1));
         if (!frames) return c.result(-1.0);
         // frameCount from the array's own length; the engine refuses it when the bytes fall short.
         const int64_t frameCount = frames->length() / 4;
         if (frameCount > INT32_MAX || !finiteFloat(c, 2) || !elementsFinite(frames->data(), frameCount * 4, frames->count()))
           return c.result(-1.0);
         return c.result(static_cast<double>(c2dDefineAnimation(n(c, 0), frames->data(), static_cast<int32_t>(frameCount),
                                                                f(c, 2), c.boolean(3), frames->count())));
       }},
      forward("playAnimation", &c2dPlayAnimation),
      forward("stopAnimation", &c2dStopAnimation),
      forward("setAnimationSpeed", &c2dSetAnimationSpeed),
      forward("getAnimationFrame", &c2dGetAnimationFrame),
      {"createTilemap", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto tiles = ElementsAs<int32_t>::read(c.context(), c.arg(7));
         if (!tiles || !finiteFloat(c, 3) || !finiteFloat(c, 4)) return c.result(0.0);
         return c.result(static_cast<double>(c2dCreateTilemap(n(c, 0), n(c, 1), n(c, 2), f(c, 3), f(c, 4), n(c, 5), n(c, 6),
                                                              tiles->data(), tiles->count())));
       }},
      forward("setTile", &c2dSetTile),
      {"bulkSetPositions", [](Rezazad2OHandler&, const ScriptCall& c) {
         const auto ids = ElementsAs<int32_t>::read(c.context(), c.arg(0));
         const auto xy = ElementsAs<float>::read(c.context(), c.arg(1));
         if (ids && xy && elementsFinite(xy->data(), 2 * static_cast<int64_t>(n(c, 2)), xy->count()))
           c2dBulkSetPositions(ids->data(), xy->data(), n(c, 2), ids->count(), xy->count());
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
         const auto points = ElementsAs<float>::read(c.context(), c.arg(1));
         const bool finite = finiteFloat(c, 3) && finiteFloat(c, 4) && finiteFloat(c, 5);
         if (points && finite && elementsFinite(points->data(), 2 * static_cast<int64_t>(n(c, 2)), points->count()))
           c2dPhysicsAddPolygon(n(c, 0), points->data(), n(c, 2), f(c, 3), f(c, 4), f(c, 5), c.boolean(6), points->count());
         return c.undefined();
       }},
      forward("physicsSetLinearVelocity", &c2dPhysicsSetLinearVelocity),
      vector<2>("physicsGetLinearVelocity", [](const ScriptCall& c, float* out) { c2dPhysicsGetLinearVelocity(n(c, 0), out); }),
      forward("physicsSetAngularVelocity", &c2dPhysicsSetAngularVelocity),
      forward("physicsApplyLinearImpulse", &c2dPhysicsApplyLinearImpulse),
      forward("physicsApplyForce", &c2dPhysicsApplyForce),
      forward("physicsSetTransform", &c2dPhysicsSetTransform),
      forward("physicsSetFixedRotation", &c2dPhysicsSetFixedRotation),
      forward("physicsSetGravityScale", &c2dPhysicsSetGravityScale),
      forward("physicsSetLinearDamping", &c2dPhysicsSetLinearDamping),
      forward("physicsSetBullet", &c2dPhysicsSetBullet),
      forward("physicsSetEnabled", &c2dPhysicsSetEnabled),
      vector<7>("physicsRaycastClosest", [](const ScriptCall& c, float* out) { c2dPhysicsRaycastClosest(out, f(c, 0), f(c, 1), f(c, 2), f(c, 3)); }, {},
                {0, 1, 2, 3}),
      forward("physicsOverlapPoint", &c2dPhysicsOverlapPoint),
      forward("pickSprite", &c2dPickSprite),
  };
}

}  // namespace vantrel
