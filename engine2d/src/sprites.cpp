// Sprite attributes: texture, texture rectangle, size, anchor, tint and mirroring.
#include "c2d.h"
#include "change_count.h"
#include "tables.h"
#include "texture_table.h"

using namespace engine2d;

namespace {

// Values are stored as given, without range checks.
void setFrame(Entity2D& e, float u0, float v0, float u1, float v1) {
  e.u0 = u0;
  e.v0 = v0;
  e.u1 = u1;
  e.v1 = v1;
}

}  // namespace

extern "C" {

void c2dSetSprite(Entity2DId entity, Texture2DId texture) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  Entity2D& e = g_entities[entity];
  // A tilemap turned sprite keeps its grid until the entity is destroyed.
  e.kind = C2D_KIND_SPRITE;
  e.texture = texture;
  // Each call resets the frame to the whole texture, (0, 0) to (1, 1).
  setFrame(e, 0, 0, 1, 1);
  // The size comes from the texture only when it is live; otherwise the previous width and height
  // stay.
  if (const Texture2D* t = liveTexture(texture)) {
    e.width = static_cast<float>(t->width);
    e.height = static_cast<float>(t->height);
  }
}

void c2dSetSpriteFrame(Entity2DId entity, float u0, float v0, float u1, float v1) {
  noteChange();
  if (isLiveEntity(entity)) setFrame(g_entities[entity], u0, v0, u1, v1);
}

void c2dSetSpriteFramePx(Entity2DId entity, float x, float y, float w, float h) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  Entity2D& e = g_entities[entity];
  const Texture2D* t = liveTexture(e.texture);
  // A pixel frame needs a live texture of positive size; otherwise the frame is left unchanged.
  if (t == nullptr || t->width < 1 || t->height < 1) return;
  const float tw = static_cast<float>(t->width);
  const float th = static_cast<float>(t->height);
  // Example: on a 256 × 128 texture, x 64, y 32, w 32, h 32 give (0.25, 0.25) to (0.375, 0.5).
  setFrame(e, x / tw, y / th, (x + w) / tw, (y + h) / th);
}

void c2dSetSpriteSize(Entity2DId entity, float w, float h) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  // Stored as given; picking skips sprites whose width or height is not above zero.
  g_entities[entity].width = w;
  g_entities[entity].height = h;
}

void c2dSetSpriteAnchor(Entity2DId entity, float ax, float ay) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  // The anchor is a fraction of the size: (0.5, 0.5), the default, centres the sprite on the
  // entity's position.
  g_entities[entity].anchorX = ax;
  g_entities[entity].anchorY = ay;
}

void c2dSetSpriteColor(Entity2DId entity, float r, float g, float b) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  Entity2D& e = g_entities[entity];
  e.red = r;
  e.green = g;
  e.blue = b;
}

void c2dSetSpriteOpacity(Entity2DId entity, float opacity) {
  noteChange();
  if (isLiveEntity(entity)) g_entities[entity].opacity = opacity;
}

void c2dSetSpriteFlip(Entity2DId entity, bool flipX, bool flipY) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  g_entities[entity].flipX = flipX;
  g_entities[entity].flipY = flipY;
}

}  // extern "C"
