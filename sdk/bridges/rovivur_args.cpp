/*
 * Turns script call arguments into checked ids, finite floats and byte spans for the `_creator`
 * methods, and builds number arrays for their results. Every value is tested before it is
 * narrowed, so a rejected argument never reaches a static_cast.
 */
#include "bridges/rovivur_args.h"

#include "creator3d.h"
#include "engine/typed_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantrel::creator_args {

std::optional<uint32_t> whole(const ScriptCall& call, size_t i, double max) {
  if (!JSValueIsNumber(call.context(), call.arg(i))) return std::nullopt;
  const double value = call.number(i);
  // The trunc test rejects fractions and the max test rejects the range. With max 255, the values
  // 3.5, -1 and 256 all give none, and 255 gives 255.
  if (!std::isfinite(value) || value < 0 || value > max || value != std::trunc(value)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

int64_t bufferId(const ScriptCall& call, size_t i) {
  const double value = call.number(i);
  // There is no type test here. The 9.2e18 bound keeps the cast under the int64 limit of about
  // 9.22e18, and negative whole numbers such as -5 pass through unchanged.
  if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 9.2e18) return -1;
  return static_cast<int64_t>(value);
}

std::optional<uint32_t> sceneId(const ScriptCall& call, size_t i) {
  const auto scene = id(call, i);
  if (!scene || *scene >= creator3d::sceneCount()) return std::nullopt;
  return scene;
}

std::optional<float> real(const ScriptCall& call, size_t i) {
  const double value = call.number(i);
  const float narrowed = static_cast<float>(value);
  // Both tests are needed: 1e39 is a finite double but becomes infinity as a float, so it gives
  // none.
  if (!std::isfinite(value) || !std::isfinite(narrowed)) return std::nullopt;
  return narrowed;
}

std::span<uint8_t> floatBytes(const ScriptCall& call, size_t i, size_t floats) {
  std::span<uint8_t> bytes = typedArrayBytes(call.context(), call.arg(i));
  // The size is counted in bytes, so 16 floats need 64 and a 63-byte view gives an empty span.
  if (bytes.data() == nullptr || bytes.size() < floats * sizeof(float)) return {};
  return bytes;
}

void readFloats(std::span<uint8_t> bytes, float* out, size_t count) {
  std::memcpy(out, bytes.data(), count * sizeof(float));
}

bool readFiniteFloats(std::span<uint8_t> bytes, float* out, size_t count) {
  readFloats(bytes, out, count);
  // `out` holds all `count` copied values even when the answer is false.
  return std::all_of(out, out + count, [](float value) { return std::isfinite(value); });
}

void writeFloats(std::span<uint8_t> bytes, const float* values, size_t count) {
  std::memcpy(bytes.data(), values, count * sizeof(float));
}

JSValueRef numberArray(JSContextRef context, std::span<const double> values) {
  std::vector<JSValueRef> elements;
  elements.reserve(values.size());
  for (double value : values) elements.push_back(JSValueMakeNumber(context, value));
  return JSObjectMakeArray(context, elements.size(), elements.data(), nullptr);
}

}  // namespace vantrel::creator_args
