#pragma once
// Shared by the material, uniform and texture parts of the layer. Internal.

#include "layer_state.h"

#include <filament/Material.h>
#include <filament/TextureSampler.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace filament {
class MaterialInstance;
class Texture;
}  // namespace filament

namespace creator3d {

// What a sampler parameter of an instance shows: a texture of the table, or the placeholder.
struct SamplerBinding {
  static constexpr TextureId kPlaceholder = UINT32_MAX;
  TextureId texture = kPlaceholder;
  filament::TextureSampler sampler;
};

// Kept for one engine; found empty again once the engine has changed.
struct MaterialTables {
  uint64_t engineSerial = 0;
  filament::Texture* placeholder = nullptr;
  // By instance and sampler name: so that a texture replaced at a new size, or a video texture
  // made at its first frame, is bound again wherever its id was bound.
  std::map<std::pair<const filament::MaterialInstance*, std::string>, SamplerBinding> bindings;
};

// The tables of the current engine (emptied when the engine changed); call only with an engine.
MaterialTables& materialTables();

filament::MaterialInstance* instanceAt(MaterialInstanceId id);
filament::Material* materialAt(MaterialId id);
// The slot's texture, or null for an unknown id or a video texture without a frame yet.
filament::Texture* textureAt(TextureId id);

// The first parameter of that name, in Filament's parameter order.
std::optional<filament::Material::ParameterInfo> findParameter(const filament::Material& material, const char* name);

// The 1 x 1 white texture of the current engine, built on first use.
filament::Texture* placeholderTexture();
// Binds a texture of the table (or the placeholder) and remembers the binding. A table slot
// without a texture yet is only remembered.
void bindSampler(filament::MaterialInstance& instance, const char* name, SamplerBinding binding);
// Binds the new texture under `id` wherever the id is bound.
void rebindTexture(TextureId id);

}  // namespace creator3d
