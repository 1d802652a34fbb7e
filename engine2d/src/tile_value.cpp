/*
 * Turns a tile's grid position into its local rectangle, and a tile value into texture coordinates
 * for its quad corners: tileCornerUVs finds the atlas cell from the value's index, then uses
 * tileTextureCorner to choose, for each quad corner, the cell corner given by the mirror bit and
 * the quarter turns.
 */
#include "tile_value.h"

namespace engine2d {

namespace {
// Mirroring left to right swaps corners 0 and 1, and 2 and 3.
constexpr int32_t kFlipMap[4] = {1, 0, 3, 2};
}

TileRect tileLocalRect(int32_t col, int32_t row, int32_t rows, float tileW, float tileH) {
  const float bottom = tileH * static_cast<float>(rows - 1 - row);
  return TileRect{tileW * static_cast<float>(col), tileW * static_cast<float>(col + 1), bottom,
                  bottom + tileH};
}

int32_t tileTextureCorner(int32_t quadCorner, int32_t turns, bool mirrored) {
  // The second modulo keeps the result in 0..3 when quadCorner - turns is negative: corner 0 with
  // one turn gives (-1 % 4 + 4) % 4 = 3.
  const int32_t m = ((quadCorner - turns) % 4 + 4) % 4;
  return mirrored ? kFlipMap[m] : m;
}

void tileCornerUVs(int32_t value, int32_t atlasCols, int32_t atlasRows, TileUV out[4]) {
  const int32_t cols = atlasCols < 1 ? 1 : atlasCols;
  const int32_t rows = atlasRows < 1 ? 1 : atlasRows;
  const int32_t index = tileAtlasIndex(value);
  const float u0 = static_cast<float>(index % cols) / static_cast<float>(cols);
  // Example: index 5 in a 4 × 2 atlas is column 1, row 1, so u0 = 0.25, v0 = 0.5, u1 = 0.5, v1 =
  // 1.0.
  const float v0 = static_cast<float>(index / cols) / static_cast<float>(rows);
  const float u1 = u0 + 1.0f / static_cast<float>(cols);
  const float v1 = v0 + 1.0f / static_cast<float>(rows);
  const TileUV cell[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  const int32_t turns = tileQuarterTurns(value);
  const bool mirrored = tileMirrored(value);
  for (int32_t k = 0; k < 4; ++k) out[k] = cell[tileTextureCorner(k, turns, mirrored)];
}

}  // namespace engine2d
