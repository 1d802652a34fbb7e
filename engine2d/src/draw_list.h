// The CPU half of the renderer: the frame's draw list, sorted and turned into textured quads
// batched by texture. No GL here, so it runs (and is tested) without a context.
#pragma once

#include <cstdint>
#include <vector>

#include "tables.h"

namespace engine2d {

// One entity drawn in the frame.
struct DrawItem {
  int32_t entity = 0;
  int32_t layer = 0;
  float key = 0;  // sort key within the layer: -world y in a y-sorted layer, else z
  int32_t texture = 0;
  Mat23 world;
};

// The 32-byte vertex of the GPU vertex buffer; texture v grows downwards.
struct V2D {
  float x, y;
  float u, v;
  float r, g, b, a;
};
static_assert(sizeof(V2D) == 32);

// A run of consecutive quads drawn with one texture.
struct Batch {
  int32_t texture = 0;
  int32_t firstQuad = 0;
  int32_t quadCount = 0;
};

// Reused by every frame: emptied, storage kept.
struct DrawList {
  std::vector<DrawItem> items;
  std::vector<V2D> vertices;  // four per quad: top-left, top-right, bottom-right, bottom-left
  std::vector<Batch> batches;
};

// Fills `list` with the scene's drawable entities in drawing order and their quads.
void buildDrawList(const Scene2D& scene, DrawList& list);

// A quad of local corners x0..x1 × yTop..yBottom, transformed by `world`, with the texture
// coordinates (u0, v0) at the top-left and (u1, v1) at the bottom-right corner.
void emitQuad(DrawList& list, int32_t texture, const Mat23& world, float x0, float x1, float yTop,
              float yBottom, float u0, float v0, float u1, float v1, float r, float g, float b, float a);

// The tiles of a map that a camera can show, as half-open column and row ranges (empty when
// nothing shows or the numbers make no sense).
struct TileRange {
  int32_t colStart = 0, colEnd = 0, rowStart = 0, rowEnd = 0;
  bool empty() const { return colStart >= colEnd || rowStart >= rowEnd; }
};
TileRange visibleTileRange(const Tilemap2D& map, const Mat23& world, const Camera2D& camera);

void emitTilemap(DrawList& list, const Entity2D& entity, const Mat23& world, const Camera2D& camera);

// Half the view's size in world units at the camera's zoom: (hw, hh).
void viewHalfExtent(const Camera2D& camera, float& hw, float& hh);

// The camera's column-major 4 × 4 clip matrix.
void cameraClipMatrix(const Camera2D& camera, float out[16]);

}  // namespace engine2d
