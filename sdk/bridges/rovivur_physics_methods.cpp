// `_creator` methods of rigid bodies, shapes, contact events, characters and ray casts.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_callbacks.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"

#include <cmath>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// A whole number in the 32-bit signed range; motion types outside it name nothing.
std::optional<int32_t> signedWhole(Call call, size_t i) {
  // Only real numbers count: a string such as "1" is refused before any conversion.
  if (!JSValueIsNumber(call.context(), call.arg(i))) return std::nullopt;
  const double value = call.number(i);
  // Fractions, NaN, infinities and out-of-range values are refused: 2 gives 2, while 2.5 and 3e9
  // give nothing.
  if (!std::isfinite(value) || value != std::trunc(value) || value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// Wraps a double as the script's result; ids and failures all travel through it.
JSValueRef number(Call call, double value) { return call.result(value); }

// A shape builder taking `Count` sizes.
template <size_t Count, typename Build>
JSValueRef buildShape(Call call, Build build) {
  float sizes[Count];
  // Sizes come from arguments 0 to Count - 1; any failure answers 0 and nothing is built.
  if (!floats(call, 0, sizes)) return number(call, 0);
  return number(call, build(sizes));
}

// An id followed by three floats, given to a setter.
template <typename Set>
JSValueRef idAndVector(Call call, Set set) {
  const auto target = id(call, 0);
  float v[3];
  // The id is argument 0 and the vector is arguments 1 to 3; if either check fails, the setter is
  // skipped.
  if (target && floats(call, 1, v)) set(*target, v[0], v[1], v[2]);
  return call.undefined();
}

// A vector the layer writes into the script's array (argument 1); too short does nothing.
template <typename Get>
JSValueRef vectorInto(Call call, Get get) {
  const auto target = id(call, 0);
  std::span<uint8_t> bytes = floatBytes(call, 1, 3);
  // This is checked before the getter runs, so the layer is never asked for a value that nobody
  // can receive.
  if (!target || bytes.empty()) return call.undefined();
  float values[3];
  get(*target, values);
  // The layer wrote into a local array; its three floats are now copied into the script's bytes.
  writeFloats(bytes, values, 3);
  return call.undefined();
}

// The one-call bodies: entity, `Count` sizes, motion type, mass.
template <size_t Count, typename Create>
JSValueRef createWithShape(Call call, Create create) {
  const auto entity = id(call, 0);
  float sizes[Count];
  // Argument layout is the entity at 0, the sizes at 1 to Count, then motion and mass; for a box
  // (Count 3), motion is argument 4 and mass is argument 5.
  const auto motion = signedWhole(call, Count + 1);
  const auto mass = real(call, Count + 2);
  // Any bad argument answers 0 and creates no body.
  if (!entity || !floats(call, 1, sizes) || !motion || !mass) return number(call, 0);
  return number(call, create(*entity, sizes, *motion, *mass));
}

JSValueRef raycast(Bridge, Call call) {
  float ray[7];
  // The seven ray floats are arguments 0 to 6, passed to the layer in that order.
  if (!floats(call, 0, ray)) return number(call, 0);
  const JSValueRef outArgument = call.arg(7);
  // With no out array (null or undefined), the layer is asked with a null hit buffer and only the
  // entity number comes back.
  if (JSValueIsNull(call.context(), outArgument) || JSValueIsUndefined(call.context(), outArgument)) {
    return number(call, creator3d::physicsRaycast(nullptr, ray[0], ray[1], ray[2], ray[3], ray[4], ray[5], ray[6]));
  }
  std::span<uint8_t> bytes = floatBytes(call, 7, 7);
  // An out array that is given but too short for seven floats answers 0 without casting.
  if (bytes.empty()) return number(call, 0);
  float hit[7];
  // The hit lands in a local array first.
  const uint32_t entity = creator3d::physicsRaycast(hit, ray[0], ray[1], ray[2], ray[3], ray[4], ray[5], ray[6]);
  // A miss leaves the script's array as it was.
  if (entity != 0) writeFloats(bytes, hit, 7);
  return number(call, entity);
}

// Name-to-body table; the ids and shapes these methods answer with are doubles made by number.
constexpr CreatorMethod kPhysicsMethods[] = {
    {"physicsConfigure",
     [](Bridge, Call call) {
       float gravity[3];
       const auto capacity = id(call, 3);
       // Gravity is arguments 0 to 2 and the capacity is argument 3; one bad argument skips the
       // whole configuration.
       if (floats(call, 0, gravity) && capacity) creator3d::physicsConfigure(gravity[0], gravity[1], gravity[2], *capacity);
       return call.undefined();
     }},
    {"setInterpolation",
     [](Bridge, Call call) {
       // Interpolation is a global switch; the flag is argument 0.
       creator3d::setPhysicsInterpolation(call.boolean(0));
       return call.undefined();
     }},
    {"physicsBuildBox",
     [](Bridge, Call call) {
       return buildShape<3>(call, [](const float* s) { return creator3d::physicsBuildBox(s[0], s[1], s[2]); });
     }},
    {"physicsBuildSphere",
     [](Bridge, Call call) { return buildShape<1>(call, [](const float* s) { return creator3d::physicsBuildSphere(s[0]); }); }},
    {"physicsBuildCylinder",
     [](Bridge, Call call) {
       return buildShape<2>(call, [](const float* s) { return creator3d::physicsBuildCylinder(s[0], s[1]); });
     }},
    {"physicsBuildCapsule",
     [](Bridge, Call call) {
       return buildShape<2>(call, [](const float* s) { return creator3d::physicsBuildCapsule(s[0], s[1]); });
     }},
    {"physicsDestroyShape",
     [](Bridge, Call call) {
       // A missing shape id destroys nothing.
       if (const auto shape = id(call, 0)) creator3d::physicsDestroyShape(*shape);
       return call.undefined();
     }},
    {"physicsCreateBody",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto shape = id(call, 1);
       const auto motion = signedWhole(call, 2);
       const auto mass = real(call, 3);
       if (!entity || !shape || !motion || !mass) return number(call, 0);
       // Arguments 4 and 5 are passed as booleans without further checks.
       return number(call, creator3d::physicsCreateBody(*entity, *shape, *motion, *mass, call.boolean(4),
                                                        call.boolean(5)));
     }},
    {"physicsCreateBox",
     [](Bridge, Call call) {
       // Each create lambda unpacks the sizes in order and forwards the entity, motion and mass
       // unchanged.
       return createWithShape<3>(call, [](uint32_t e, const float* s, int32_t motion, float mass) {
         return creator3d::physicsCreateBox(e, s[0], s[1], s[2], motion, mass);
       });
     }},
    {"physicsCreateSphere",
     [](Bridge, Call call) {
       return createWithShape<1>(call, [](uint32_t e, const float* s, int32_t motion, float mass) {
         return creator3d::physicsCreateSphere(e, s[0], motion, mass);
       });
     }},
    {"physicsCreateCylinder",
     [](Bridge, Call call) {
       return createWithShape<2>(call, [](uint32_t e, const float* s, int32_t motion, float mass) {
         return creator3d::physicsCreateCylinder(e, s[0], s[1], motion, mass);
       });
     }},
    {"physicsSetPickable",
     [](Bridge, Call call) {
       // A missing body id leaves pickability unchanged.
       if (const auto body = id(call, 0)) creator3d::physicsSetPickable(*body, call.boolean(1));
       return call.undefined();
     }},
    {"physicsSetLinearVelocity", [](Bridge, Call call) { return idAndVector(call, creator3d::physicsSetLinearVelocity); }},
    {"physicsGetLinearVelocity", [](Bridge, Call call) { return vectorInto(call, creator3d::physicsGetLinearVelocity); }},
    {"physicsApplyImpulse", [](Bridge, Call call) { return idAndVector(call, creator3d::physicsApplyImpulse); }},
    {"physicsSetBodyPosition", [](Bridge, Call call) { return idAndVector(call, creator3d::physicsSetBodyPosition); }},
    {"physicsRemoveBody",
     [](Bridge, Call call) {
       if (const auto body = id(call, 0)) creator3d::physicsRemoveBody(*body);
       return call.undefined();
     }},
    {"setOnPhysicsEvent",
     [](Bridge, Call call) {
       // This replaces any earlier handler; releaseSession clears the slot when the world that set
       // it goes away.
       creatorCallbacks().physicsEvent = ProtectedValue(call.context(), call.arg(0));
       // The layer's entry is registered again on every call, whatever argument 0 holds.
       creator3d::setPhysicsEventFunc(&physicsEventEntry);
       return call.undefined();
     }},
    {"physicsRaycast", raycast},
    {"characterCreate",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto shape = id(call, 1);
       const auto slope = real(call, 2);
       // Any bad argument answers 0 and creates no character.
       if (!entity || !shape || !slope) return number(call, 0);
       return number(call, creator3d::characterCreate(*entity, *shape, *slope));
     }},
    {"characterDestroy",
     [](Bridge, Call call) {
       if (const auto character = id(call, 0)) creator3d::characterDestroy(*character);
       return call.undefined();
     }},
    {"characterSetVelocity", [](Bridge, Call call) { return idAndVector(call, creator3d::characterSetVelocity); }},
    {"characterGetVelocity", [](Bridge, Call call) { return vectorInto(call, creator3d::characterGetVelocity); }},
    {"characterGetGroundState",
     [](Bridge, Call call) {
       const auto character = id(call, 0);
       // A missing id answers 3 without asking the layer.
       return number(call, character ? creator3d::characterGetGroundState(*character) : 3);
     }},
    {"characterSetPosition", [](Bridge, Call call) { return idAndVector(call, creator3d::characterSetPosition); }},
};

}  // namespace

// Exposes the static table; the span stays valid for the whole run.
std::span<const CreatorMethod> creatorPhysicsMethods() { return kPhysicsMethods; }

}  // namespace vantrel
