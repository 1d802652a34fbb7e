// Material parameters set by name. Filament 1.9 ends the process when a name is unknown or a
// value does not fit, so each call first finds the parameter and checks its type.
#include "material_tables.h"

#include <filament/Material.h>
#include <filament/MaterialInstance.h>

#include <cstring>

namespace creator3d {
namespace {

using ParameterType = filament::Material::ParameterType;
using WrapMode = filament::TextureSampler::WrapMode;

// The instance and its parameter of that name and value type.
filament::MaterialInstance* withParameter(MaterialInstanceId id, const char* name, ParameterType type) {
  // instanceAt returns null both for an id past the end of the table and when there is no engine,
  // so every setter below becomes a no-op in either case.
  filament::MaterialInstance* instance = instanceAt(id);
  if (instance == nullptr) return nullptr;
  const auto parameter = findParameter(*instance->getMaterial(), name);
  // The type must match exactly, and samplers and subpasses are refused whatever their type, so
  // calling setUniformFloat on a FLOAT3 parameter changes nothing instead of reaching Filament.
  if (!parameter || parameter->isSampler || parameter->isSubpass || parameter->type != type) return nullptr;
  return instance;
}

// Takes one byte and scales it to 0..1: for packed 0x336699FF and shift 16, (0x3366 & 0xFF) is
// 0x66 = 102, and 102 / 255 gives 0.4.
float channel(uint32_t packed, int shift) { return static_cast<float>((packed >> shift) & 0xFF) / 255.0f; }

WrapMode wrapMode(uint8_t code) {
  // Only the low two bits count, so code 5 gives REPEAT, and codes 0 and 3 both give
  // CLAMP_TO_EDGE.
  switch (code & 3) {
    case 1: return WrapMode::REPEAT;
    case 2: return WrapMode::MIRRORED_REPEAT;
    default: return WrapMode::CLAMP_TO_EDGE;
  }
}

}  // namespace

// rgb is read as 0xRRGGBB, and its top byte is ignored; the channels are passed as sRGB for
// Filament to convert.
void setUniformRgb(MaterialInstanceId id, const char* name, uint32_t rgb) {
  if (auto* instance = withParameter(id, name, ParameterType::FLOAT3)) {
    instance->setParameter(name, filament::RgbType::sRGB,
                           filament::math::float3{channel(rgb, 16), channel(rgb, 8), channel(rgb, 0)});
  }
}

// rgba is read as 0xRRGGBBAA with alpha in the lowest byte, and the colour is passed as
// premultiplied sRGB.
void setUniformRgba(MaterialInstanceId id, const char* name, uint32_t rgba) {
  if (auto* instance = withParameter(id, name, ParameterType::FLOAT4)) {
    instance->setParameter(
        name, filament::RgbaType::PREMULTIPLIED_sRGB,
        filament::math::float4{channel(rgba, 24), channel(rgba, 16), channel(rgba, 8), channel(rgba, 0)});
  }
}

void setUniformFloat(MaterialInstanceId id, const char* name, float value) {
  if (auto* instance = withParameter(id, name, ParameterType::FLOAT)) instance->setParameter(name, value);
}

void setUniformBoolean(MaterialInstanceId id, const char* name, bool value) {
  filament::MaterialInstance* instance = instanceAt(id);
  if (instance == nullptr || name == nullptr) return;
  // A material that has no useBaseColorMap switch gets "false" turned into unbinding baseColorMap,
  // back to the placeholder. A material that does declare a useBaseColorMap parameter falls
  // through to the ordinary BOOL path.
  if (!value && std::strcmp(name, "useBaseColorMap") == 0 && !instance->getMaterial()->hasParameter(name)) {
    setUniformNull(id, "baseColorMap");
    return;
  }
  if (withParameter(id, name, ParameterType::BOOL) != nullptr) instance->setParameter(name, value);
}

void setUniformArray(MaterialInstanceId id, const char* name, const float* values, uint32_t count) {
  if (values == nullptr) return;
  // The count picks the vector width. Any count other than 2, 3 or 4 is ignored, and values must
  // hold at least count floats.
  switch (count) {
    case 2:
      if (auto* instance = withParameter(id, name, ParameterType::FLOAT2)) {
        instance->setParameter(name, filament::math::float2{values[0], values[1]});
      }
      break;
    case 3:
      if (auto* instance = withParameter(id, name, ParameterType::FLOAT3)) {
        instance->setParameter(name, filament::math::float3{values[0], values[1], values[2]});
      }
      break;
    case 4:
      if (auto* instance = withParameter(id, name, ParameterType::FLOAT4)) {
        instance->setParameter(name, filament::math::float4{values[0], values[1], values[2], values[3]});
      }
      break;
    default:
      break;
  }
}

void setUniformTexture(MaterialInstanceId id, const char* name, TextureId texture, uint8_t wrapSR, uint8_t wrapT) {
  filament::MaterialInstance* instance = instanceAt(id);
  // The texture id is only checked against the table size. A slot whose texture does not exist yet
  // is still accepted, and bindSampler only records it until rebindTexture binds it.
  if (instance == nullptr || texture >= layer().textures.size()) return;
  const auto parameter = findParameter(*instance->getMaterial(), name);
  if (!parameter || !parameter->isSampler) return;
  // wrapSR sets both the S and the R wrap, while wrapT sets T; both filters are always LINEAR.
  const filament::TextureSampler sampler(filament::TextureSampler::MinFilter::LINEAR,
                                         filament::TextureSampler::MagFilter::LINEAR, wrapMode(wrapSR),
                                         wrapMode(wrapT), wrapMode(wrapSR));
  bindSampler(*instance, name, SamplerBinding{texture, sampler});
}

void setUniformNull(MaterialInstanceId id, const char* name) {
  filament::MaterialInstance* instance = instanceAt(id);
  if (instance == nullptr) return;
  const auto parameter = findParameter(*instance->getMaterial(), name);
  // Only 2D samplers can take the placeholder, so other sampler types keep whatever they had.
  if (!parameter || !parameter->isSampler || parameter->samplerType != filament::Material::SamplerType::SAMPLER_2D) {
    return;
  }
  // A default SamplerBinding names the placeholder with a default-constructed sampler.
  bindSampler(*instance, name, SamplerBinding{});
}

}  // namespace creator3d
