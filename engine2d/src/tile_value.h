// The meaning of a tile value: which atlas cell it shows, and mirrored or turned how.
#pragma once

#include <cstdint>

namespace engine2d {

struct TileUV {
  float u, v;
};

// Tile (col, row) of a map of `rows` rows covers x from col·tileW to (col+1)·tileW and y from
// (rows-1-row)·tileH to (rows-row)·tileH: the entity's position is the map's bottom-left corner
// and row 0 is the top row.
struct TileRect {
  float x0, x1, yBottom, yTop;
};
TileRect tileLocalRect(int32_t col, int32_t row, int32_t rows, float tileW, float tileH);

inline bool tileIsEmpty(int32_t value) { return value < 0; }
inline int32_t tileAtlasIndex(int32_t value) { return value & 0x0FFFFFFF; }
inline bool tileMirrored(int32_t value) { return (value & 0x10000000) != 0; }
inline int32_t tileQuarterTurns(int32_t value) { return (value >> 29) & 3; }

// The texture corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the cell) that
// quad corner k (numbered the same way) shows: mirrored left to right first, then turned
// clockwise.
int32_t tileTextureCorner(int32_t quadCorner, int32_t turns, bool mirrored);

// Texture coordinates of the four quad corners (top-left, top-right, bottom-right, bottom-left)
// of a non-empty tile value in an atlas of atlasCols × atlasRows cells (each at least 1). The
// index is not range-checked: an index past the atlas reads beyond its last row.
void tileCornerUVs(int32_t value, int32_t atlasCols, int32_t atlasRows, TileUV out[4]);

}  // namespace engine2d
