// The texture table: slots, liveness and pixel size.
#include "c2d.h"
#include "texture_table.h"

namespace engine2d {

// Every call appends: on an empty table the dummy slot 0 comes first and the new slot gets 1. The
// slot is dead until the caller marks it alive.
int32_t allocTexture() {
  if (g_textures.empty()) g_textures.emplace_back();  // dummy slot 0
  g_textures.emplace_back();
  return static_cast<int32_t>(g_textures.size() - 1);
}

Texture2D* liveTexture(int32_t id) { return isLiveTexture(id) ? &g_textures[id] : nullptr; }

void clearTextureSlot(int32_t id) {
  // Resets to the default Texture2D, which is dead; id 0 and out-of-range ids are ignored.
  if (id >= 1 && static_cast<size_t>(id) < g_textures.size()) g_textures[id] = Texture2D{};
}

}  // namespace engine2d

using namespace engine2d;

extern "C" {

int32_t c2dGetTextureWidth(Texture2DId texture) {
  const Texture2D* t = liveTexture(texture);
  return t != nullptr ? t->width : 0;
}

int32_t c2dGetTextureHeight(Texture2DId texture) {
  const Texture2D* t = liveTexture(texture);
  return t != nullptr ? t->height : 0;
}

}  // extern "C"
