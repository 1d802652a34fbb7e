// The wrappers the linker puts in front of Filament's MaterialInstance::setParameter functions
// (GNU ld --wrap, by mangled name): each records the write and calls the real function.
#include "parameter_spy.h"

#include <filament/MaterialInstance.h>

namespace creator3d::test {

// The list is a function-local static, so it exists before the first wrapped call and only ever
// grows during the process; nothing shown here clears it.
std::vector<ParameterWrite>& parameterWrites() {
  static std::vector<ParameterWrite> writes;
  return writes;
}

}  // namespace creator3d::test

namespace {

using filament::MaterialInstance;
using filament::RgbaType;
using filament::RgbType;
namespace math = filament::math;

// A null name is stored as an empty string, since building a std::string from a null pointer is
// undefined; values keep the order they were given in.
void record(const MaterialInstance* instance, const char* name, std::vector<float> values) {
  creator3d::test::parameterWrites().push_back({instance, name != nullptr ? name : "", std::move(values)});
}

}  // namespace

// Builds a symbol by string-literal concatenation: the prefix names
// filament::MaterialInstance::setParameter, the argument supplies the template and parameter part
// of the mangling.
#define VANTREL_SET_PARAMETER(mangled) "_ZN8filament16MaterialInstance12setParameter" mangled
// Each use declares two functions bound by __asm__ to the __real_ and __wrap_ symbols; with ld
// --wrap, calls to the original go to __wrap_, and __real_ reaches the original, so each parameter
// list must match its mangled signature.
#define VANTREL_WRAP(mangled, real, wrapper, ...)                                       \
  void real(MaterialInstance*, const char*, __VA_ARGS__) __asm__("__real_" VANTREL_SET_PARAMETER(mangled)); \
  void wrapper(MaterialInstance*, const char*, __VA_ARGS__) __asm__("__wrap_" VANTREL_SET_PARAMETER(mangled));

// The mangled names of these five overloads end in RKT_, so they take the value by const
// reference; the Rgb and Rgba ones take a colour type and a vector by value.
VANTREL_WRAP("IfvEEvPKcRKT_", realFloat, wrapFloat, const float&)
VANTREL_WRAP("IbvEEvPKcRKT_", realBool, wrapBool, const bool&)
VANTREL_WRAP("INS_4math7details5TVec2IfEEvEEvPKcRKT_", realFloat2, wrapFloat2, const math::float2&)
VANTREL_WRAP("INS_4math7details5TVec3IfEEvEEvPKcRKT_", realFloat3, wrapFloat3, const math::float3&)
VANTREL_WRAP("INS_4math7details5TVec4IfEEvEEvPKcRKT_", realFloat4, wrapFloat4, const math::float4&)
VANTREL_WRAP("EPKcNS_7RgbTypeENS_4math7details5TVec3IfEE", realRgb, wrapRgb, RgbType, math::float3)
VANTREL_WRAP("EPKcNS_8RgbaTypeENS_4math7details5TVec4IfEE", realRgba, wrapRgba, RgbaType, math::float4)

void wrapFloat(MaterialInstance* instance, const char* name, const float& value) {
  record(instance, name, {value});
  realFloat(instance, name, value);
}
void wrapBool(MaterialInstance* instance, const char* name, const bool& value) {
  // A bool becomes 1.0 or 0.0 so every entry holds floats: true records {1}.
  record(instance, name, {value ? 1.0f : 0.0f});
  realBool(instance, name, value);
}
void wrapFloat2(MaterialInstance* instance, const char* name, const math::float2& value) {
  record(instance, name, {value.x, value.y});
  realFloat2(instance, name, value);
}
void wrapFloat3(MaterialInstance* instance, const char* name, const math::float3& value) {
  record(instance, name, {value.x, value.y, value.z});
  realFloat3(instance, name, value);
}
void wrapFloat4(MaterialInstance* instance, const char* name, const math::float4& value) {
  record(instance, name, {value.x, value.y, value.z, value.w});
  realFloat4(instance, name, value);
}
void wrapRgb(MaterialInstance* instance, const char* name, RgbType type, math::float3 color) {
  // Only the components are kept; the RgbType goes to Filament but is not recorded, so two writes
  // of the same numbers with different types record equal entries.
  record(instance, name, {color.x, color.y, color.z});
  realRgb(instance, name, type, color);
}
void wrapRgba(MaterialInstance* instance, const char* name, RgbaType type, math::float4 color) {
  record(instance, name, {color.x, color.y, color.z, color.w});
  realRgba(instance, name, type, color);
}
