// Draw list: order rules, sprite quads, visible tiles, batching.
#include "draw_list.h"

#include <algorithm>
#include <cmath>

#include "c2d.h"
#include "sprite_geometry.h"
#include "texture_table.h"
#include "tile_value.h"
#include "world_matrix.h"

namespace engine2d {

namespace {

// A total order for sort keys: NaN after every number, so a NaN never breaks the sort.
bool keyLess(float a, float b) {
  // When both keys are NaN, neither is less than the other, so the two items tie and fall through
  // to the texture comparison.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Items are ordered by layer, then by key, then by texture id. Equal keys are grouped by texture
// so that consecutive items can share one batch; items equal in all three keep their scene order
// because the sort is stable.
bool drawsBefore(const DrawItem& p, const DrawItem& q) {
  if (p.layer != q.layer) return p.layer < q.layer;
  if (keyLess(p.key, q.key)) return true;
  if (keyLess(q.key, p.key)) return false;
  return p.texture < q.texture;
}

// Moves both edges half a texel inwards, whichever way round they are.
void insetHalfTexel(float& lo, float& hi, float half) {
  // With linear filtering, sampling right at a sub-rectangle's edge would blend in the
  // neighbouring texels. For example, lo 0.25, hi 0.5 on a 64-texel side (half = 0.0078125) become
  // 0.2578125 and 0.4921875.
  if (lo < hi) {
    lo += half;
    hi -= half;
  } else {
    lo -= half;
    hi += half;
  }
}

// A new batch starts only when the texture differs from the last batch's, so its firstQuad is
// vertices / 4. This must run before the quad's vertices are pushed. After three quads of texture
// 5, a quad of texture 7 opens Batch{7, 3, 0}.
Batch& batchFor(DrawList& list, int32_t texture) {
  if (list.batches.empty() || list.batches.back().texture != texture) {
    list.batches.push_back(Batch{texture, static_cast<int32_t>(list.vertices.size() / 4), 0});
  }
  return list.batches.back();
}

void pushVertex(DrawList& list, const Mat23& m, float x, float y, float u, float v, float r, float g,
                float b, float a) {
  list.vertices.push_back(V2D{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty, u, v, r, g, b, a});
}

void emitSprite(DrawList& list, const DrawItem& item) {
  const Entity2D& e = g_entities[item.entity];
  float u0 = e.u0, v0 = e.v0, u1 = e.u1, v1 = e.v1;
  if (g_linearFilter && (u0 > 0 || v0 > 0 || u1 < 1 || v1 < 1)) {
    const Texture2D* t = liveTexture(e.texture);
    if (t != nullptr && t->width > 0 && t->height > 0) {
      insetHalfTexel(u0, u1, 0.5f / static_cast<float>(t->width));
      insetHalfTexel(v0, v1, 0.5f / static_cast<float>(t->height));
    }
  }
  const float left = e.flipX ? u1 : u0;
  const float right = e.flipX ? u0 : u1;
  const float top = e.flipY ? v1 : v0;
  const float bottom = e.flipY ? v0 : v1;
  const SpriteRect r = spriteLocalRect(e);
  emitQuad(list, item.texture, item.world, r.x0, r.x1, r.yTop, r.yBottom, left, top, right, bottom, e.red,
           e.green, e.blue, e.opacity);
}

// floor/ceil results clamped into [lo, hi] before they become integers.
int32_t clampToInt(double value, int32_t lo, int32_t hi) {
  // Clamping before the cast keeps out-of-range doubles, such as 1e12, from being converted to
  // int32_t directly. Such a value becomes hi instead.
  if (!(value > lo)) return lo;  // also NaN
  if (value > hi) return hi;
  return static_cast<int32_t>(value);
}

}  // namespace

// The batch count is raised before the vertices go in. The corners follow DrawList's top-left,
// top-right, bottom-right, bottom-left order.
void emitQuad(DrawList& list, int32_t texture, const Mat23& world, float x0, float x1, float yTop,
              float yBottom, float u0, float v0, float u1, float v1, float r, float g, float b, float a) {
  batchFor(list, texture).quadCount += 1;
  pushVertex(list, world, x0, yTop, u0, v0, r, g, b, a);
  pushVertex(list, world, x1, yTop, u1, v0, r, g, b, a);
  pushVertex(list, world, x1, yBottom, u1, v1, r, g, b, a);
  pushVertex(list, world, x0, yBottom, u0, v1, r, g, b, a);
}

// Viewport pixels are divided by the density to give world units, then halved and divided by the
// zoom. The zoom is floored at kMinZoom, so a zero or negative zoom never divides by zero. For
// example, an 800-pixel width at density 2 and zoom 1 gives hw 200.
void viewHalfExtent(const Camera2D& camera, float& hw, float& hh) {
  const float density = effectiveDensity();
  const float zoom = std::max(camera.zoom, kMinZoom);
  hw = static_cast<float>(g_viewportW) / density / 2.0f / zoom;
  hh = static_cast<float>(g_viewportH) / density / 2.0f / zoom;
}

// This is the inverse of the camera's rotation and translation, scaled by 1/hw and 1/hh. The
// camera centre maps to clip (0, 0), and a point hw along the camera's rotated x axis maps to clip
// x = 1.
void cameraClipMatrix(const Camera2D& camera, float out[16]) {
  float hw = 0, hh = 0;
  viewHalfExtent(camera, hw, hh);
  const float s = std::sin(camera.rotation);
  const float c = std::cos(camera.rotation);
  const float cx = camera.x, cy = camera.y;
  const float m[16] = {c / hw, -s / hh, 0, 0,
                       s / hw, c / hh, 0, 0,
                       0, 0, 1, 0,
                       (-cx * c - cy * s) / hw, (cx * s - cy * c) / hh, 0, 1};
  std::copy(m, m + 16, out);
}

// A square of half-side radius around the camera has its four corners mapped into the map's local
// space, and their bounding box picks the tiles. A tile size that is non-positive, NaN or infinite
// gives an empty range.
TileRange visibleTileRange(const Tilemap2D& map, const Mat23& world, const Camera2D& camera) {
  TileRange range;
  const double tileW = map.tileW, tileH = map.tileH;
  if (!(tileW > 0) || !(tileH > 0) || !std::isfinite(tileW) || !std::isfinite(tileH)) return range;
  float hw = 0, hh = 0;
  viewHalfExtent(camera, hw, hh);
  // The half-diagonal of the view, so the square covers the view at any camera rotation.
  const double radius = std::sqrt(static_cast<double>(hw) * hw + static_cast<double>(hh) * hh);
  const Mat23 inverse = mat23Inverse(world);
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  const double xs[2] = {camera.x - radius, camera.x + radius};
  const double ys[2] = {camera.y - radius, camera.y + radius};
  for (double wx : xs) {
    for (double wy : ys) {
      const double lx = inverse.a * wx + inverse.c * wy + inverse.tx;
      const double ly = inverse.b * wx + inverse.d * wy + inverse.ty;
      minX = std::min(minX, lx);
      maxX = std::max(maxX, lx);
      minY = std::min(minY, ly);
      maxY = std::max(maxY, ly);
    }
  }
  // NaN never wins a comparison above, so a NaN camera or matrix leaves an infinite bound.
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return range;
  // Row indices fall as local y rises, so maxY gives the first row. Each side gets one extra tile
  // of margin, clamped to the grid. With tileW 16, minX 40 and maxX 100, floor(2.5) = 2 gives
  // colStart 1, and ceil(6.25) + 1 gives colEnd 8.
  const double lastRow = static_cast<double>(map.rows) - 1.0;
  range.colStart = clampToInt(std::max(std::floor(minX / tileW), 1.0) - 1.0, 0, map.cols);
  range.colEnd = clampToInt(std::min(std::ceil(maxX / tileW) + 1.0, static_cast<double>(map.cols)), 0, map.cols);
  range.rowStart = clampToInt(std::max(std::floor(lastRow - maxY / tileH), 1.0) - 1.0, 0, map.rows);
  range.rowEnd = clampToInt(std::min(std::ceil(lastRow - minY / tileH) + 1.0, static_cast<double>(map.rows)), 0,
                            map.rows);
  return range;
}

// A map whose texture is not live draws nothing. The atlas sizes are floored at 1 so that the cell
// arithmetic never divides by zero.
void emitTilemap(DrawList& list, const Entity2D& entity, const Mat23& world, const Camera2D& camera) {
  const Tilemap2D& map = *entity.tilemap;
  const Texture2D* texture = liveTexture(map.texture);
  if (texture == nullptr) return;
  const TileRange range = visibleTileRange(map, world, camera);
  if (range.empty()) return;
  const int32_t atlasCols = std::max(map.atlasCols, 1);
  const int32_t atlasRows = std::max(map.atlasRows, 1);
  const bool inset = g_linearFilter && texture->width > 0 && texture->height > 0;
  const float halfU = inset ? 0.5f / static_cast<float>(texture->width) : 0.0f;
  const float halfV = inset ? 0.5f / static_cast<float>(texture->height) : 0.0f;
  for (int32_t row = range.rowStart; row < range.rowEnd; ++row) {
    // Rows are read row-major at cols values each, which relies on tiles holding rows × cols
    // values; the range is already clamped to the grid.
    const int32_t* values = map.tiles.data() + static_cast<size_t>(row) * static_cast<size_t>(map.cols);
    for (int32_t col = range.colStart; col < range.colEnd; ++col) {
      const int32_t value = values[col];
      if (tileIsEmpty(value)) continue;
      const int32_t index = tileAtlasIndex(value);
      // Cell columns run along u and cell rows along v. With 8 × 4 cells, index 10 gives u
      // 0.25..0.375 and v 0.25..0.5.
      float u0 = static_cast<float>(index % atlasCols) / static_cast<float>(atlasCols);
      float v0 = static_cast<float>(index / atlasCols) / static_cast<float>(atlasRows);
      float u1 = u0 + 1.0f / static_cast<float>(atlasCols);
      float v1 = v0 + 1.0f / static_cast<float>(atlasRows);
      if (inset) {
        insetHalfTexel(u0, u1, halfU);
        insetHalfTexel(v0, v1, halfV);
      }
      const TileRect rect = tileLocalRect(col, row, map.rows, map.tileW, map.tileH);
      const int32_t turns = tileQuarterTurns(value);
      const bool mirrored = tileMirrored(value);
      if (turns == 0 && !mirrored) {
        emitQuad(list, map.texture, world, rect.x0, rect.x1, rect.yTop, rect.yBottom, u0, v0, u1, v1, 1, 1, 1, 1);
        continue;
      }
      // The cell corners are listed in vertex order, and tileTextureCorner picks which corner each
      // vertex samples. The vertices are pushed here directly because emitQuad can only set two
      // opposite corners.
      const TileUV cell[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      TileUV uv[4];
      for (int32_t k = 0; k < 4; ++k) uv[k] = cell[tileTextureCorner(k, turns, mirrored)];
      batchFor(list, map.texture).quadCount += 1;
      pushVertex(list, world, rect.x0, rect.yTop, uv[0].u, uv[0].v, 1, 1, 1, 1);
      pushVertex(list, world, rect.x1, rect.yTop, uv[1].u, uv[1].v, 1, 1, 1, 1);
      pushVertex(list, world, rect.x1, rect.yBottom, uv[2].u, uv[2].v, 1, 1, 1, 1);
      pushVertex(list, world, rect.x0, rect.yBottom, uv[3].u, uv[3].v, 1, 1, 1, 1);
    }
  }
}

// The three vectors are emptied each call. Sprites need a live texture and a width and height
// above zero, which a NaN fails. Tilemaps need a grid, and their texture is checked later in
// emitTilemap. Any other kind is skipped.
void buildDrawList(const Scene2D& scene, DrawList& list) {
  list.items.clear();
  list.vertices.clear();
  list.batches.clear();
  for (const int32_t id : scene.entities) {
    if (!isLiveEntity(id)) continue;
    const Entity2D& e = g_entities[id];
    if (!e.visible) continue;
    int32_t texture = 0;
    if (e.kind == C2D_KIND_SPRITE) {
      if (!isLiveTexture(e.texture) || !(e.width > 0) || !(e.height > 0)) continue;
      texture = e.texture;
    } else if (e.kind == C2D_KIND_TILEMAP) {
      if (!e.tilemap) continue;
      texture = e.tilemap->texture;
    } else {
      continue;
    }
    const Mat23 world = entityWorldMatrix(id);
    const auto ySorted = scene.ySortedLayers.find(e.layer);
    const bool bySortY = ySorted != scene.ySortedLayers.end() && ySorted->second;
    // In a y-sorted layer a higher world y gives a smaller key, so that entity draws earlier and
    // the ones lower down draw over it.
    list.items.push_back(DrawItem{id, e.layer, bySortY ? -world.ty : e.z, texture, world});
  }
  std::stable_sort(list.items.begin(), list.items.end(), drawsBefore);
  for (const DrawItem& item : list.items) {
    const Entity2D& e = g_entities[item.entity];
    if (e.kind == C2D_KIND_TILEMAP) {
      emitTilemap(list, e, item.world, scene.camera);
    } else {
      emitSprite(list, item);
    }
  }
}

}  // namespace engine2d
