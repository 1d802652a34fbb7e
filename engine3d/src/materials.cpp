// Materials from compiled packages, their instances, and which instance draws a primitive.
#include "engine_ledger.h"
#include "entity_access.h"
#include "material_package.h"
#include "material_tables.h"

#include "platform/print_line.h"

#include <filament/Engine.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderableManager.h>
#include <filament/Texture.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace creator3d {
namespace {

constexpr const char* kBaseColor = "baseColor";

// The renderable of a live entity, with an engine.
std::optional<filament::RenderableManager::Instance> renderableOf(EntityId entity) {
  LayerState& state = layer();
  // Entities that fail isScriptEntity, or that have no renderable component, yield nullopt.
  if (!isScriptEntity(entity)) return std::nullopt;
  const auto instance = state.engine->getRenderableManager().getInstance(toEntity(entity));
  if (!instance) return std::nullopt;
  return instance;
}

// The renderable and a primitive index it has.
std::optional<filament::RenderableManager::Instance> primitiveOf(EntityId entity, int32_t primitiveIndex) {
  const auto renderable = renderableOf(entity);
  // A negative index is refused before the cast to size_t, so -1 cannot wrap into a huge index
  // that passes the count check.
  if (!renderable || primitiveIndex < 0) return std::nullopt;
  const size_t count = layer().engine->getRenderableManager().getPrimitiveCount(*renderable);
  if (static_cast<size_t>(primitiveIndex) >= count) return std::nullopt;
  return renderable;
}

void giveDefaults(filament::MaterialInstance& instance) {
  const filament::Material& material = *instance.getMaterial();
  std::vector<filament::Material::ParameterInfo> parameters(material.getParameterCount());
  // The list is trimmed to the number getParameters reports having written.
  parameters.resize(material.getParameters(parameters.data(), parameters.size()));
  for (const filament::Material::ParameterInfo& parameter : parameters) {
    // Each 2D sampler starts bound to the white placeholder; samplers of other types are left
    // unbound.
    if (parameter.isSampler) {
      if (parameter.samplerType == filament::Material::SamplerType::SAMPLER_2D) {
        bindSampler(instance, parameter.name, SamplerBinding{});
      }
    } else if (!parameter.isSubpass && std::strcmp(parameter.name, kBaseColor) == 0) {
      if (parameter.type == filament::Material::ParameterType::FLOAT4) {
        instance.setParameter(kBaseColor, filament::math::float4{1, 1, 1, 1});
      } else if (parameter.type == filament::Material::ParameterType::FLOAT3) {
        instance.setParameter(kBaseColor, filament::math::float3{1, 1, 1});
      }
    }
  }
}

// The uniform block an instance of the material copies into a frame when it changed, counted
// from above (every value in a slot of 16 bytes, matrices in 3 or 4), with the command.
uint64_t uniformFrameBytes(const filament::Material& material) {
  using Type = filament::Material::ParameterType;
  std::vector<filament::Material::ParameterInfo> parameters(material.getParameterCount());
  parameters.resize(material.getParameters(parameters.data(), parameters.size()));
  // Example: a FLOAT4 baseColor, one MAT3 and a FLOAT array of 4 give 80 + 16 + 48 + 64 = 208
  // bytes.
  uint64_t bytes = 64 + 16;  // the command, the block's own values
  for (const filament::Material::ParameterInfo& parameter : parameters) {
    if (parameter.isSampler || parameter.isSubpass) continue;
    const uint64_t slots = parameter.type == Type::MAT3 ? 3 : parameter.type == Type::MAT4 ? 4 : 1;
    // A non-array parameter reports count 0 and still takes one element's slots.
    bytes += 16 * slots * std::max<uint64_t>(parameter.count, 1);
  }
  return bytes;
}

// A material or one of its instances, with the uniform block each frame may copy for it.
EngineCost costWithUniforms(Made made, const filament::Material& material) {
  // This is the ledger's fixed cost for the kind of object, plus the uniform bytes that each frame
  // may copy for it.
  EngineCost cost = costOf(made);
  cost.frameBytes += uniformFrameBytes(material);
  return cost;
}

}  // namespace

MaterialTables& materialTables() {
  // Allocated once and never destroyed.
  static auto* tables = new MaterialTables();
  const uint64_t serial = layer().engineSerial;
  // A new engine serial resets everything, including the placeholder pointer and all bindings.
  // These belonged to the old engine, and their pointers are dropped rather than destroyed here.
  if (tables->engineSerial != serial) {
    *tables = MaterialTables{};
    tables->engineSerial = serial;
  }
  return *tables;
}

filament::MaterialInstance* instanceAt(MaterialInstanceId id) {
  LayerState& state = layer();
  // Ids index the table directly; there is no bounds-free path.
  if (state.engine == nullptr || id >= state.materialInstances.size()) return nullptr;
  return state.materialInstances[id];
}

filament::Material* materialAt(MaterialId id) {
  LayerState& state = layer();
  if (state.engine == nullptr || id >= state.materials.size()) return nullptr;
  return state.materials[id];
}

filament::Texture* textureAt(TextureId id) {
  LayerState& state = layer();
  if (state.engine == nullptr || id >= state.textures.size()) return nullptr;
  return state.textures[id];
}

std::optional<filament::Material::ParameterInfo> findParameter(const filament::Material& material, const char* name) {
  if (name == nullptr) return std::nullopt;
  // Setters run this on every call: the list goes on the stack unless a material has more.
  constexpr size_t kOnStack = 64;
  // Up to 64 entries live on the stack; a larger material switches to the heap vector, sized to
  // the exact count.
  filament::Material::ParameterInfo onStack[kOnStack];
  std::vector<filament::Material::ParameterInfo> onHeap;
  filament::Material::ParameterInfo* parameters = onStack;
  const size_t count = material.getParameterCount();
  if (count > kOnStack) {
    onHeap.resize(count);
    parameters = onHeap.data();
  }
  // Filament may list fewer than count parameters, so only the listed entries are searched.
  const size_t listed = material.getParameters(parameters, count);
  for (size_t i = 0; i < listed; ++i) {
    // A duplicate name returns its first occurrence, copied out.
    if (std::strcmp(parameters[i].name, name) == 0) return parameters[i];
  }
  return std::nullopt;
}

std::optional<MaterialId> tryCreateMaterial(const uint8_t* package, size_t size) {
  LayerState& state = layer();
  if (state.engine == nullptr) return std::nullopt;
  // The structural check runs first because Filament ends the process on a package it cannot
  // parse, rather than throwing.
  const std::string problem = checkMaterialPackage(package, size);
  if (!problem.empty()) {
    platform::printLine("[creator-gl] createMaterial: refused package (" + problem + ")");
    return std::nullopt;
  }
  // Filament 1.9 throws its own panic types (not std::exceptions, and no header for them is
  // installed) for what it finds wrong while building; any throw refuses the package.
  filament::Material* material = nullptr;
  try {
    material = filament::Material::Builder().package(package, size).build(*state.engine);
  } catch (...) {
    material = nullptr;
  }
  if (material == nullptr) {
    platform::printLine("[creator-gl] createMaterial: refused package (Filament could not build it)");
    return std::nullopt;
  }
  // The new id is the next free slot. If the ledger refuses it, the built material is destroyed
  // and the table is left unchanged.
  const auto id = static_cast<MaterialId>(state.materials.size());
  if (!ledgerTake("createMaterial", {Made::Material, id}, costWithUniforms(Made::Material, *material))) {
    state.engine->destroy(material);
    return std::nullopt;
  }
  state.materials.push_back(material);
  // Equals id, since the push_back was the only change since it was computed.
  return static_cast<MaterialId>(state.materials.size() - 1);
}

// Every refusal is reported as 0.
MaterialId createMaterial(const uint8_t* package, size_t size) { return tryCreateMaterial(package, size).value_or(0); }

MaterialInstanceId createMaterialInstance(MaterialId materialId) {
  filament::Material* material = materialAt(materialId);
  if (material == nullptr) return 0;
  // The ledger key uses the current table size as the instance id. The charge is taken before
  // createInstance, so a refusal creates nothing.
  const LedgerKey key{Made::MaterialInstance, layer().materialInstances.size()};
  if (!ledgerTake("createMaterial", key, costWithUniforms(Made::MaterialInstance, *material))) return 0;
  filament::MaterialInstance* instance = material->createInstance();
  // Defaults are applied before the instance gets an id, so callers never see a sampler left
  // unbound.
  giveDefaults(*instance);
  return adoptMaterialInstance(instance);
}

void setMaterial(EntityId entity, MaterialInstanceId instanceId, int32_t primitiveIndex) {
  filament::MaterialInstance* instance = instanceAt(instanceId);
  const auto renderable = primitiveOf(entity, primitiveIndex);
  if (instance == nullptr || !renderable) return;
  // primitiveOf has already checked primitiveIndex against the primitive count.
  layer().engine->getRenderableManager().setMaterialInstanceAt(*renderable, static_cast<size_t>(primitiveIndex),
                                                               instance);
}

MaterialInstanceId getMaterial(EntityId entity, int32_t primitiveIndex) {
  const auto renderable = primitiveOf(entity, primitiveIndex);
  if (!renderable) return 0;
  filament::MaterialInstance* instance =
      layer().engine->getRenderableManager().getMaterialInstanceAt(*renderable, static_cast<size_t>(primitiveIndex));
  if (instance == nullptr) return 0;
  LayerState& state = layer();
  // Each call appends a new slot, even for an instance already in the table. Two calls on the same
  // primitive therefore return two different ids for one instance, and no ledger charge is taken
  // here.
  state.materialInstances.push_back(instance);
  return static_cast<MaterialInstanceId>(state.materialInstances.size() - 1);
}

// These counts include every appended slot, among them the repeat slots made by getMaterial.
uint32_t materialCount() { return static_cast<uint32_t>(layer().materials.size()); }
uint32_t materialInstanceCount() { return static_cast<uint32_t>(layer().materialInstances.size()); }

}  // namespace creator3d
