// Creating, replacing and freeing 2D textures: sizes checked first, GPU objects when there is GL.
#include <climits>
#include <span>

#include "c2d.h"
#include "change_count.h"
#include "platform/gl/context.h"
#include "platform/gl/texture.h"
#include "platform/image/decode_rgba.h"
#include "renderer.h"
#include "texture_table.h"

using namespace engine2d;

namespace {

// The GL texture of the pixels, 0 without GL; false when GL cannot hold it.
bool uploadPixels(const void* rgba, int32_t width, int32_t height, uint32_t& image) {
  // Zeroed first so the caller sees 0 on every false return and on the path without GL.
  image = 0;
  platform::gl::Context* context = rendererContext();
  // Without a context the texture is only a table slot with a size and image 0, which the scene
  // pass skips.
  if (context == nullptr) return true;
  platform::gl::CurrentScope current(*context);
  if (!current.ok()) return false;
  platform::gl::Texture texture = platform::gl::Texture::make(width, height, rgba);
  if (!texture) return false;
  // Ownership of the GL texture moves to the table slot, so the wrapper does not delete it when it
  // goes out of scope.
  image = texture.release();
  return true;
}

void freeImage(uint32_t image) {
  if (image == 0) return;
  platform::gl::CurrentScope current(*rendererContext());
  platform::gl::destroyTexture(image);
}

Texture2DId createFromPixels(const void* rgba, int32_t width, int32_t height) {
  uint32_t image = 0;
  // The slot is allocated only after the upload succeeds, so a failed upload uses up no id.
  if (!uploadPixels(rgba, width, height, image)) return 0;
  const int32_t id = allocTexture();
  Texture2D& slot = g_textures[static_cast<size_t>(id)];
  slot.alive = true;
  slot.image = image;
  slot.width = width;
  slot.height = height;
  return id;
}

}  // namespace

extern "C" {

Texture2DId c2dCreateTexture(const void* bytes, int64_t length) {
  noteChange();
  // Lengths above INT_MAX are refused before the cast to size_t, as are null bytes and empty
  // input.
  if (bytes == nullptr || length < 1 || length > INT_MAX) return 0;
  auto decoded = platform::image::decodeRGBA(
      std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), static_cast<size_t>(length)),
      [](int width, int height) { return textureSizeAllowed(width, height); });
  if (!decoded) return 0;
  return createFromPixels(decoded->pixels.get(), decoded->width, decoded->height);
}

Texture2DId c2dCreateTextureFromRGBA(const void* rgba, int32_t width, int32_t height) {
  noteChange();
  if (rgba == nullptr || !textureSizeAllowed(width, height)) return 0;
  return createFromPixels(rgba, width, height);
}

void c2dUpdateTextureFromRGBA(Texture2DId texture, const void* rgba, int32_t width, int32_t height) {
  noteChange();
  if (liveTexture(texture) == nullptr || rgba == nullptr || !textureSizeAllowed(width, height)) return;
  uint32_t image = 0;
  if (!uploadPixels(rgba, width, height, image)) return;  // the old pixels stay
  Texture2D& slot = g_textures[static_cast<size_t>(texture)];
  // The old image is freed only once the new one exists; the id and slot stay the same.
  freeImage(slot.image);
  slot.image = image;
  slot.width = width;
  slot.height = height;
}

void c2dDestroyTexture(Texture2DId texture) {
  noteChange();
  const Texture2D* slot = liveTexture(texture);
  if (slot == nullptr) return;
  // The GPU image is freed first, then the slot is zeroed and dead, so the id stays invalid from
  // then on.
  freeImage(slot->image);
  clearTextureSlot(texture);
}

}  // extern "C"
