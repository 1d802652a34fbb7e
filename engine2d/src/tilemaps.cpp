// Tilemap entities: a grid of tile values copied once at creation, changed one tile at a time.
#include <memory>

#include "c2d.h"
#include "change_count.h"
#include "tables.h"

namespace engine2d {

// Grids beyond this many cells are refused rather than allocated (64 MiB of tile values).
constexpr int64_t kMaxTilemapCells = int64_t{1} << 24;

}  // namespace engine2d

using namespace engine2d;

extern "C" {

Entity2DId c2dCreateTilemap(Texture2DId texture, int32_t cols, int32_t rows, float tileW,
                            float tileH, int32_t atlasCols, int32_t atlasRows,
                            const int32_t* tiles, int64_t tilesLength) {
  noteChange();
  if (cols < 1 || rows < 1 || tiles == nullptr) return 0;
  const int64_t cells = int64_t{cols} * int64_t{rows};
  if (cells > kMaxTilemapCells || tilesLength < cells) return 0;

  auto map = std::make_unique<Tilemap2D>();
  map->texture = texture;
  map->cols = cols;
  map->rows = rows;
  map->tileW = tileW;
  map->tileH = tileH;
  map->atlasCols = atlasCols < 1 ? 1 : atlasCols;
  map->atlasRows = atlasRows < 1 ? 1 : atlasRows;
  map->tiles.assign(tiles, tiles + cells);

  const int32_t id = allocEntity();
  g_entities[id].kind = C2D_KIND_TILEMAP;
  g_entities[id].tilemap = std::move(map);
  return id;
}

void c2dSetTile(Entity2DId entity, int32_t col, int32_t row, int32_t value) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  Entity2D& e = g_entities[entity];
  Tilemap2D* map = e.tilemap.get();
  if (e.kind != C2D_KIND_TILEMAP || map == nullptr) return;
  if (col < 0 || col >= map->cols || row < 0 || row >= map->rows) return;
  map->tiles[static_cast<size_t>(row) * static_cast<size_t>(map->cols) + static_cast<size_t>(col)] =
      value;
}

}  // extern "C"
