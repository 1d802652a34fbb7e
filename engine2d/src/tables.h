// The 2D engine's process-wide tables. Slot 0 of every table is a dummy that is never alive, so
// an id of 0 means none. Tables only grow; entity ids are reused (last freed first), scene and
// texture ids never.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mat23.h"

namespace engine2d {

constexpr float kDegreesToRadians = 0.017453292f;

struct AnimFrame {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct AnimClip {
  std::vector<AnimFrame> frames;  // at least one
  float fps = 0;
  bool loop = false;
};

struct Tilemap2D {
  int32_t texture = 0;
  int32_t cols = 1, rows = 1;
  float tileW = 0, tileH = 0;
  int32_t atlasCols = 1, atlasRows = 1;
  std::vector<int32_t> tiles;  // cols × rows, row 0 first
};

struct Entity2D {
  bool alive = false;
  float x = 0, y = 0;
  float rotation = 0;  // radians, counter-clockwise
  float scaleX = 1, scaleY = 1;
  int32_t parent = 0;
  uint32_t localRevision = 1;  // bumped by every change of position, rotation, scale or parent
  Mat23 world;
  uint32_t worldRevision = 0;  // bumped every time the cached world matrix is recomputed
  uint32_t cachedLocalRevision = 0;
  uint32_t cachedParentRevision = 0;
  int32_t layer = 0;
  float z = 0;
  bool visible = true;
  uint8_t kind = 0;  // C2D_KIND_*
  int32_t texture = 0;
  float width = 0, height = 0;
  float anchorX = 0.5f, anchorY = 0.5f;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  float red = 1, green = 1, blue = 1;
  float opacity = 1;
  bool flipX = false, flipY = false;
  std::vector<AnimClip> clips;
  int32_t currentClip = -1;
  int32_t currentFrame = 0;
  float animationTime = 0;
  float animationSpeed = 1;
  bool playing = false;
  std::unique_ptr<Tilemap2D> tilemap;
};

struct Camera2D {
  float x = 0, y = 0;  // world point shown at the view's centre
  float zoom = 1;      // at least kMinZoom
  float rotation = 0;  // radians
};

constexpr float kMinZoom = 0.000001f;

struct Scene2D {
  bool alive = true;
  float clearColor[4] = {0.06f, 0.07f, 0.10f, 1.0f};
  bool hasClearColor = false;
  Camera2D camera;
  std::vector<int32_t> entities;  // draw list in insertion order, no duplicates
  std::unordered_map<int32_t, bool> ySortedLayers;
  // Membership of `entities`, so adding to a large scene stays cheap.
  std::unordered_set<int32_t> members;
};

struct Texture2D {
  bool alive = false;
  uint32_t image = 0;  // GPU image, 0 for none
  uint32_t view = 0;   // GPU texture view, 0 for none
  int32_t width = 0, height = 0;
};

extern std::vector<Entity2D> g_entities;
extern std::vector<int32_t> g_freeEntities;
extern std::vector<Scene2D> g_scenes;
extern std::vector<Texture2D> g_textures;
extern int32_t g_activeScene;
extern int32_t g_viewportW, g_viewportH;  // pixels
extern float g_density;                   // pixels per point
extern float g_clearColor[4];
extern bool g_linearFilter;

inline bool isLiveEntity(int32_t id) {
  return id >= 1 && static_cast<size_t>(id) < g_entities.size() && g_entities[id].alive;
}
inline bool isLiveScene(int32_t id) {
  return id >= 1 && static_cast<size_t>(id) < g_scenes.size() && g_scenes[id].alive;
}
inline bool isLiveTexture(int32_t id) {
  return id >= 1 && static_cast<size_t>(id) < g_textures.size() && g_textures[id].alive;
}

// The density used for conversions: 1 when it is not above a millionth.
inline float effectiveDensity() { return g_density > 0.000001f ? g_density : 1.0f; }

// Appends a live entity with default fields (or revives the last freed slot) and answers its id.
int32_t allocEntity();

// Drops every table and setting back to the state at process start. For tests.
void resetTables();

}  // namespace engine2d
