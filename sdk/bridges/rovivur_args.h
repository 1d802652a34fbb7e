#pragma once
// Argument conversions of the `_creator` methods. A number that is not whole or not in its
// type's range names nothing (nothing is returned); floats must be finite. Vectors and matrices
// travel in typed arrays of any kind whose bytes, from the byte offset, are read and written as
// 32-bit floats, never past the byte length; an array too short for what the call reads or
// writes, or no typed array, makes the call do nothing.

#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

class RovivurUZIveruvu;

namespace creator_args {

std::optional<uint32_t> whole(const ScriptCall& call, size_t i, double max);
inline std::optional<uint32_t> id(const ScriptCall& call, size_t i) { return whole(call, i, UINT32_MAX); }
inline std::optional<uint16_t> u16(const ScriptCall& call, size_t i) {
  auto value = whole(call, i, UINT16_MAX);
  return value ? std::optional<uint16_t>(static_cast<uint16_t>(*value)) : std::nullopt;
}
inline std::optional<uint8_t> u8(const ScriptCall& call, size_t i) {
  auto value = whole(call, i, UINT8_MAX);
  return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}
// A scene id of the 3D layer's table; none for anything else.
std::optional<uint32_t> sceneId(const ScriptCall& call, size_t i);
// A buffer or canvas surface id (Int): a whole number in range, anything else -1 (never an id).
int64_t bufferId(const ScriptCall& call, size_t i);
// A finite number that stays finite as a 32-bit float.
std::optional<float> real(const ScriptCall& call, size_t i);
// `Count` finite floats from argument `first` on; false when one is missing or not finite.
template <size_t Count>
bool floats(const ScriptCall& call, size_t first, float (&out)[Count]) {
  for (size_t i = 0; i < Count; ++i) {
    const auto value = real(call, first + i);
    if (!value) return false;
    out[i] = *value;
  }
  return true;
}

// The typed array's bytes when it holds at least `floats` 32-bit floats; empty otherwise.
std::span<uint8_t> floatBytes(const ScriptCall& call, size_t i, size_t floats);
// Copies `count` floats out of / into bytes that floatBytes accepted (any alignment).
void readFloats(std::span<uint8_t> bytes, float* out, size_t count);
// readFloats for values a setter takes: false when one of them is not finite.
bool readFiniteFloats(std::span<uint8_t> bytes, float* out, size_t count);
void writeFloats(std::span<uint8_t> bytes, const float* values, size_t count);

JSValueRef numberArray(JSContextRef context, std::span<const double> values);

}  // namespace creator_args

// One script method of `_creator`: its name and body.
struct CreatorMethod {
  const char* name;
  JSValueRef (*body)(RovivurUZIveruvu& bridge, const ScriptCall& call);
};

// The method tables of the bridge's parts.
std::span<const CreatorMethod> creatorEntityMethods();
std::span<const CreatorMethod> creatorSceneMethods();
std::span<const CreatorMethod> creatorParticleMethods();
std::span<const CreatorMethod> creatorPhysicsMethods();
std::span<const CreatorMethod> creatorGlbMethods();
// Materials, textures and meshes; createEngine forgets the packages built for the old engine.
std::span<const CreatorMethod> creatorMaterialMethods();
std::span<const CreatorMethod> creatorTextureMethods();
std::span<const CreatorMethod> creatorMeshMethods();
// Pick colliders and the view pick.
std::span<const CreatorMethod> creatorPickMethods();
void forgetMaterialPackages();
std::span<const CreatorMethod> creatorViewMethods();
std::span<const CreatorMethod> creatorARMethods();

}  // namespace vantrel
