// Textures from straight RGBA pixels (images, canvases, video frames), the white placeholder,
// and the sampler bindings that follow a texture id when its texture is replaced.
#include "engine_ledger.h"
#include "material_tables.h"

#include <filament/Engine.h>
#include <filament/MaterialInstance.h>
#include <filament/Texture.h>

#include <cstring>
#include <string_view>

namespace creator3d {
namespace {

// Nearest and clamp to edge: what the placeholder is shown with.
const filament::TextureSampler kPlaceholderSampler(filament::TextureSampler::MinFilter::NEAREST,
                                                   filament::TextureSampler::MagFilter::NEAREST);

// The commands of an upload into a texture.
constexpr uint64_t kUploadCommands = 128;

// Dividing instead of multiplying keeps the test free of overflow. For width 3 and height 2, a
// length of 24 gives 24/4/3 = 2, which is accepted; a length of 23 gives 5/3 = 1, which is
// refused.
bool acceptable(const uint8_t* pixels, size_t length, uint32_t width, uint32_t height) {
  if (pixels == nullptr || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
    return false;
  }
  return length / 4 / width >= height;  // width x height x 4 <= length, without overflow
}

// A 2D texture with one mip level; sRGB with alpha unless a format is given.
filament::Texture* buildTexture(uint32_t width, uint32_t height,
                                filament::Texture::InternalFormat format = filament::Texture::InternalFormat::SRGB8_A8) {
  return filament::Texture::Builder()
      .width(width)
      .height(height)
      .levels(1)
      .sampler(filament::Texture::Sampler::SAMPLER_2D)
      .format(format)
      .build(*layer().engine);
}

// The pixels are copied; the copy is freed once the engine has uploaded it.
void upload(filament::Texture& texture, const uint8_t* pixels, uint32_t width, uint32_t height) {
  noteFrameChange();
  // Callers have passed the pixels through acceptable, so this size never exceeds the buffer;
  // bytes beyond it are ignored.
  const size_t size = size_t{width} * height * 4;
  ledgerRecorded(kUploadCommands, size);
  auto* copy = new uint8_t[size];
  std::memcpy(copy, pixels, size);
  // Level 0 only. The caller's pixels can be reused once this returns, because Filament reads the
  // copy and the callback frees it.
  texture.setImage(*layer().engine, 0,
                   filament::Texture::PixelBufferDescriptor(
                       copy, size, filament::Texture::Format::RGBA, filament::Texture::Type::UBYTE,
                       [](void* buffer, size_t, void*) { delete[] static_cast<uint8_t*>(buffer); }));
}

// Puts a new texture of the given size under the id: bound again wherever the id was, then the
// old one destroyed. Refused, the id keeps its texture.
filament::Texture* replaceTexture(std::string_view who, TextureId id, uint32_t width, uint32_t height) {
  // The steps run in order: ledger, build, store, rebind, destroy. rebindTexture finds the texture
  // through the id, so the new one must be stored first. The old one is destroyed last, so no
  // material instance is left pointing at it.
  LayerState& state = layer();
  if (!ledgerTake(who, {Made::Texture, id}, costOf(Made::Texture))) return nullptr;
  filament::Texture* old = state.textures[id];
  filament::Texture* made = buildTexture(width, height);
  if (made == nullptr) return nullptr;
  state.textures[id] = made;
  rebindTexture(id);
  if (old != nullptr) state.engine->destroy(old);
  return made;
}

// `who` names the update in a refusal of its new size.
void sizedUpdate(std::string_view who, TextureId id, const uint8_t* pixels, size_t length, uint32_t width,
                 uint32_t height, bool makeMissing) {
  // Returns with nothing done for an id past the table or pixels that fail acceptable. A missing
  // texture is built only when makeMissing is set. A size change builds a new texture, while a
  // same-size update uploads in place: 640x360 after 640x360 reuses the texture, and 1280x720
  // replaces it.
  LayerState& state = layer();
  if (state.engine == nullptr || id >= state.textures.size() || !acceptable(pixels, length, width, height)) return;
  filament::Texture* texture = state.textures[id];
  if (texture == nullptr && !makeMissing) return;
  if (texture == nullptr || texture->getWidth(0) != width || texture->getHeight(0) != height) {
    texture = replaceTexture(who, id, width, height);
    if (texture == nullptr) return;
  }
  upload(*texture, pixels, width, height);
}

}  // namespace

// Built once, on first use, as a 1x1 white RGBA8 texture. On a ledger refusal it returns null and
// tries again on the next call.
filament::Texture* placeholderTexture() {
  MaterialTables& tables = materialTables();
  if (tables.placeholder == nullptr) {
    if (!ledgerTake("createMaterial", {Made::Placeholder, 0}, costOf(Made::Placeholder))) return nullptr;
    tables.placeholder = buildTexture(1, 1, filament::Texture::InternalFormat::RGBA8);
    static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    if (tables.placeholder != nullptr) upload(*tables.placeholder, kWhite, 1, 1);
  }
  return tables.placeholder;
}

// The binding is recorded even when the id has no texture yet, so rebindTexture can apply it
// later, for example at an external texture's first update. A placeholder binding always gets the
// nearest sampler.
void bindSampler(filament::MaterialInstance& instance, const char* name, SamplerBinding binding) {
  MaterialTables& tables = materialTables();
  filament::Texture* texture = nullptr;
  if (binding.texture == SamplerBinding::kPlaceholder) {
    binding.sampler = kPlaceholderSampler;
    texture = placeholderTexture();
  } else {
    texture = textureAt(binding.texture);
  }
  tables.bindings[{&instance, name}] = binding;
  if (texture != nullptr) instance.setParameter(name, texture, binding.sampler);
}

// Visits every recorded binding of this id, setting the parameter again with its own sampler.
// Nothing happens while the id has no texture.
void rebindTexture(TextureId id) {
  filament::Texture* texture = textureAt(id);
  if (texture == nullptr) return;
  for (const auto& [key, binding] : materialTables().bindings) {
    if (binding.texture != id) continue;
    const_cast<filament::MaterialInstance*>(key.first)->setParameter(key.second.c_str(), texture, binding.sampler);
  }
}

// The id is the table's size before the push, and the ledger entry is taken under it; that entry
// is given back if the build fails. The upload comes before the push, so the returned size minus 1
// equals that id.
std::optional<TextureId> tryCreateTextureFromRGBA(const uint8_t* pixels, size_t length, uint32_t width,
                                                  uint32_t height) {
  LayerState& state = layer();
  if (state.engine == nullptr || !acceptable(pixels, length, width, height)) return std::nullopt;
  const auto id = static_cast<TextureId>(state.textures.size());
  if (!ledgerTake("createTexture", {Made::Texture, id}, costOf(Made::Texture))) return std::nullopt;
  filament::Texture* texture = buildTexture(width, height);
  if (texture == nullptr) {
    ledgerGiveBack({Made::Texture, id});
    return std::nullopt;
  }
  upload(*texture, pixels, width, height);
  state.textures.push_back(texture);
  return static_cast<TextureId>(state.textures.size() - 1);
}

// Any refusal comes back as 0.
TextureId createTextureFromRGBA(const uint8_t* pixels, size_t length, uint32_t width, uint32_t height) {
  return tryCreateTextureFromRGBA(pixels, length, width, height).value_or(0);
}

// With makeMissing false, an id that has no texture stays empty. The name is used in a refusal of
// a new size.
void updateTextureFromRGBA(TextureId id, const uint8_t* pixels, size_t length, uint32_t width, uint32_t height) {
  sizedUpdate("updateTextureFromCanvas", id, pixels, length, width, height, false);
}

// The id is reserved with no texture under it; the first updateExternalTexture builds one at the
// frame's size.
std::optional<TextureId> tryCreateExternalTexture() {
  LayerState& state = layer();
  if (state.engine == nullptr) return std::nullopt;
  const auto id = static_cast<TextureId>(state.textures.size());
  if (!ledgerTake("createMediaPlayerTexture", {Made::Texture, id}, costOf(Made::Texture))) return std::nullopt;
  state.textures.push_back(nullptr);
  return static_cast<TextureId>(state.textures.size() - 1);
}

TextureId createExternalTexture() { return tryCreateExternalTexture().value_or(0); }

void updateExternalTexture(TextureId id, const uint8_t* pixels, size_t length, uint32_t width, uint32_t height) {
  sizedUpdate("createMediaPlayerTexture", id, pixels, length, width, height, true);
}

uint32_t textureCount() { return static_cast<uint32_t>(layer().textures.size()); }

// False for null outputs, or while the id has no texture, as with an external texture before its
// first frame. Sizes are read from level 0.
bool textureSize(TextureId id, uint32_t* width, uint32_t* height) {
  const filament::Texture* texture = textureAt(id);
  if (texture == nullptr || width == nullptr || height == nullptr) return false;
  *width = static_cast<uint32_t>(texture->getWidth(0));
  *height = static_cast<uint32_t>(texture->getHeight(0));
  return true;
}

}  // namespace creator3d
