// `_creator` methods of particle emitters and of the script's noise generators.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "creator3d_noise.h"
#include "engine/typed_array.h"

#include <limits>
#include <span>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// Coordinates and counts go to the layer as floats as they are: it gives NaN, infinities and
// values beyond its range their meaning (nothing, a saturated count, a zero sample).
float anyFloat(Call call, size_t i) { return static_cast<float>(call.number(i)); }

// The floats of a Float32Array (from its byte offset) or of a whole ArrayBuffer.
std::span<const float> recordFloats(Call call, size_t i) {
  JSContextRef context = call.context();
  const JSValueRef value = call.arg(i);
  // A plain ArrayBuffer is read whole from its own bytes, rounding down to whole floats: 10 bytes
  // give 2.
  if (JSValueGetTypedArrayType(context, value, nullptr) == kJSTypedArrayTypeArrayBuffer) {
    JSObjectRef buffer = JSValueToObject(context, value, nullptr);
    // A conversion or byte pointer that fails gives an empty span, which configure rejects.
    if (buffer == nullptr) return {};
    const size_t bytes = JSObjectGetArrayBufferByteLength(context, buffer, nullptr);
    const void* data = JSObjectGetArrayBufferBytesPtr(context, buffer, nullptr);
    if (data == nullptr) return {};
    return {static_cast<const float*>(data), bytes / sizeof(float)};
  }
  // Anything else goes through getArrayPtrLen, and the mutable span narrows to a const one.
  const std::span<float> floats = getArrayPtrLen<float>(context, value);
  return {floats.data(), floats.size()};
}

JSValueRef configure(Bridge, Call call) {
  const auto entity = id(call, 0);
  const std::span<const float> records = recordFloats(call, 1);
  // An empty record set, or one whose count overflows uint32_t, is dropped, so the cast below
  // keeps the true count.
  if (!entity || records.empty() || records.size() > std::numeric_limits<uint32_t>::max()) return call.undefined();
  creator3d::setParticleSystemConfig(*entity, records.data(), static_cast<uint32_t>(records.size()));
  return call.undefined();
}

// A noise id followed by one finite float setting.
template <void (*Set)(creator3d::NoiseId, float)>
JSValueRef noiseSetting(Bridge, Call call) {
  // The setter runs only if both the id and the value pass their checks.
  const auto noise = id(call, 0);
  const auto value = real(call, 1);
  if (noise && value) Set(*noise, *value);
  return call.undefined();
}

constexpr CreatorMethod kParticleMethods[] = {
    {"createParticleSystem",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto instance = id(call, 1);
       // The particle cap goes through the same check as the ids.
       const auto maxParticles = id(call, 2);
       if (entity && instance && maxParticles) creator3d::createParticleSystem(*entity, *instance, *maxParticles);
       return call.undefined();
     }},
    {"spawnParticles",
     [](Bridge, Call call) {
       // The count is forwarded through anyFloat unchecked; only the entity must be valid.
       if (const auto entity = id(call, 0)) creator3d::spawnParticles(*entity, anyFloat(call, 1));
       return call.undefined();
     }},
    {"setParticleSystemConfig", configure},
    {"createNoise", [](Bridge, Call call) { return call.result(static_cast<double>(creator3d::createNoise())); }},
    {"setNoiseFrequency", noiseSetting<creator3d::setNoiseFrequency>},
    {"setNoiseOctaves",
     [](Bridge, Call call) {
       // Octaves are sent as call.int32 gives them; only the noise id is checked.
       if (const auto noise = id(call, 0)) creator3d::setNoiseOctaves(*noise, call.int32(1));
       return call.undefined();
     }},
    {"setNoiseFractalLunacrity", noiseSetting<creator3d::setNoiseFractalLunacrity>},
    {"setNoiseFractalGain", noiseSetting<creator3d::setNoiseFractalGain>},
    {"getNoise2D",
     [](Bridge, Call call) {
       const auto noise = id(call, 0);
       // A missing noise id answers 0 without sampling; the coordinates are never checked.
       return call.result(noise ? static_cast<double>(creator3d::getNoise2D(*noise, anyFloat(call, 1), anyFloat(call, 2))) : 0.0);
     }},
    {"getNoise3D",
     [](Bridge, Call call) {
       const auto noise = id(call, 0);
       // Same rule as the 2D sample: with no valid id, the answer is 0.
       const float value = noise ? creator3d::getNoise3D(*noise, anyFloat(call, 1), anyFloat(call, 2), anyFloat(call, 3)) : 0.0f;
       return call.result(static_cast<double>(value));
     }},
};

}  // namespace

// Exposes the static table, so the span stays valid for the whole run.
std::span<const CreatorMethod> creatorParticleMethods() { return kParticleMethods; }

}  // namespace vantrel
