// Tilemaps: creation, single tiles and the meaning of tile values.
#include <limits>
#include <vector>

#include "engine2d_fixture.h"
#include "tile_value.h"

using namespace engine2d;

// An id freed by a plain entity is taken by the next tilemap, so both kinds come from one id pool;
// the grid is 3 columns × 2 rows of 16-wide tiles, with an atlas of 4 columns and 0 rows, and
// exactly cols × rows = 6 values.
TEST_F(Engine2D, TilemapCopiesItsGridAndIsAnOrdinaryEntity) {
  std::vector<int32_t> tiles = {0, 1, 2, -1, 4, 5};
  c2dCreateEntity();
  c2dDestroyEntity(1);
  const Entity2DId map = c2dCreateTilemap(7, 3, 2, 16, 8, 4, 0, tiles.data(), 6);
  EXPECT_EQ(map, 1);  // same id reuse as plain entities
  // Writing into the caller's vector after creation must not reach the stored grid, which still
  // holds 0 below.
  tiles[0] = 99;      // the grid is a copy
  const Entity2D& e = g_entities[map];
  EXPECT_EQ(e.kind, C2D_KIND_TILEMAP);
  ASSERT_NE(e.tilemap, nullptr);
  EXPECT_EQ(e.tilemap->texture, 7);
  EXPECT_EQ(e.tilemap->cols, 3);
  EXPECT_EQ(e.tilemap->rows, 2);
  EXPECT_EQ(e.tilemap->tileW, 16);
  EXPECT_EQ(e.tilemap->atlasCols, 4);
  EXPECT_EQ(e.tilemap->atlasRows, 1);  // 0 is stored as 1
  EXPECT_EQ(e.tilemap->tiles, (std::vector<int32_t>{0, 1, 2, -1, 4, 5}));
  // A new tilemap is anchored at its horizontal centre without any anchor call.
  EXPECT_EQ(e.anchorX, 0.5f);
  const Scene2DId s = c2dCreateScene();
  EXPECT_TRUE(g_scenes[s].entities.empty());  // not added to any scene
}

TEST_F(Engine2D, TilemapCreationRefusesBadGrids) {
  const std::vector<int32_t> tiles(16, 0);
  struct Case {
    const char* name;
    int32_t cols, rows;
    const int32_t* tiles;
    int64_t length;
  };
  const int32_t big = std::numeric_limits<int32_t>::max();
  // Each case fails on one point: 0 columns, negative rows, 4 × 5 = 20 cells against 16 values,
  // 65536 × 65536 = 2^32 cells that do not fit 32 bits, max × max cells with a length claiming to
  // cover them so that only a size cap can refuse it, and a null array.
  const Case refused[] = {
      {"no columns", 0, 4, tiles.data(), 16},
      {"negative rows", 4, -1, tiles.data(), 16},
      {"array shorter than the grid", 4, 5, tiles.data(), 16},
      {"grid overflowing 32 bits", 65536, 65536, tiles.data(), 16},
      {"grid beyond the cap", big, big, tiles.data(), std::numeric_limits<int64_t>::max()},
      {"null tiles", 2, 2, nullptr, 16},
  };
  for (const Case& c : refused) {
    // Refusal answers id 0; the other arguments stay valid (8 × 8 tiles, a 1 × 1 atlas), so only
    // the case's own fields are at fault.
    EXPECT_EQ(c2dCreateTilemap(1, c.cols, c.rows, 8, 8, 1, 1, c.tiles, c.length), 0) << c.name;
  }
  EXPECT_TRUE(g_entities.empty());  // nothing was created
  // A refused call does not even use up an id: the first valid map still gets id 1.
  EXPECT_EQ(c2dCreateTilemap(1, 4, 4, 8, 8, 1, 1, tiles.data(), 16), 1);
}

TEST_F(Engine2D, SetTileChecksTheGridAndTheKind) {
  const std::vector<int32_t> tiles(6, 0);
  const Entity2DId map = c2dCreateTilemap(1, 3, 2, 8, 8, 1, 1, tiles.data(), 6);
  // Cells are row-major: column 2 of row 1 in a 3-column grid is index 1 × 3 + 2 = 5, and column 0
  // of row 0 is index 0.
  c2dSetTile(map, 2, 1, 42);
  c2dSetTile(map, 0, 0, -1);
  // Each pair is one past an edge or negative; writes there are dropped without touching any cell.
  const int32_t outside[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
  for (const auto& cr : outside) c2dSetTile(map, cr[0], cr[1], 7);
  EXPECT_EQ(g_entities[map].tilemap->tiles, (std::vector<int32_t>{-1, 0, 0, 0, 0, 42}));
  const Entity2DId plain = c2dCreateEntity();
  // A plain entity and id 0 take no tiles and must not crash.
  c2dSetTile(plain, 0, 0, 1);
  c2dSetTile(0, 0, 0, 1);
  // A tilemap turned sprite keeps its grid but takes no tiles.
  c2dSetSprite(map, 0);
  EXPECT_EQ(g_entities[map].kind, C2D_KIND_SPRITE);
  ASSERT_NE(g_entities[map].tilemap, nullptr);
  c2dSetTile(map, 1, 1, 9);
  // Index 4 is column 1 of row 1, which keeps its 0 because the entity is now a sprite.
  EXPECT_EQ(g_entities[map].tilemap->tiles[4], 0);
  c2dDestroyEntity(map);
  // Destroying the map and reusing its id gives an entity with no grid, so the grid does not
  // outlive the entity.
  ASSERT_EQ(c2dCreateEntity(), map);
  EXPECT_EQ(g_entities[map].tilemap, nullptr);
}

TEST_F(Engine2D, TilemapsAreNeverPicked) {
  const std::vector<int32_t> tiles(4, 0);
  const Scene2DId s = c2dCreateScene();
  const Entity2DId map = c2dCreateTilemap(1, 2, 2, 8, 8, 1, 1, tiles.data(), 4);
  // The sprite size covers the pick point, so only the tilemap kind keeps it from being picked.
  c2dSetSpriteSize(map, 100, 100);
  c2dAddEntityToScene(s, map);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), 0);
}

TEST_F(Engine2D, TileValuesDecode) {
  struct Case {
    int32_t value;
    bool empty;
    int32_t index;
    bool mirrored;
    int32_t turns;
  };
  // Low 28 bits give the atlas index, 0x10000000 mirrors, and the two bits above it count
  // clockwise quarter turns; 0x70000009 is index 9, mirrored, three turns. Value 0 is atlas cell 0
  // and not empty, while -1 is empty and its other fields are not checked.
  const Case cases[] = {
      {-1, true, 0x0FFFFFFF, true, 3},
      {0, false, 0, false, 0},
      {5, false, 5, false, 0},
      {0x10000000 + 5, false, 5, true, 0},
      {0x20000000 + 5, false, 5, false, 1},
      {0x40000000 + 5, false, 5, false, 2},
      {0x60000000 + 0x10000000 + 9, false, 9, true, 3},
      {0x0FFFFFFF, false, 0x0FFFFFFF, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tileIsEmpty(c.value), c.empty) << c.value;
    if (!c.empty) {
      EXPECT_EQ(tileAtlasIndex(c.value), c.index) << c.value;
      EXPECT_EQ(tileMirrored(c.value), c.mirrored) << c.value;
      EXPECT_EQ(tileQuarterTurns(c.value), c.turns) << c.value;
    }
  }
}

TEST_F(Engine2D, TileCornersMirrorFirstThenTurnClockwise) {
  // Atlas of 4 × 2 cells; cell 5 is column 1 of row 1: u 0.25..0.5, v 0.5..1.
  const TileUV tl{0.25f, 0.5f}, tr{0.5f, 0.5f}, br{0.5f, 1}, bl{0.25f, 1};
  struct Case {
    const char* name;
    int32_t value;
    TileUV corners[4];  // quad top-left, top-right, bottom-right, bottom-left
  };
  // Mirroring swaps left and right, then each turn gives every quad corner the UV of the corner
  // before it; mirrored {tr, tl, bl, br} turned once becomes {br, tr, tl, bl}.
  const Case cases[] = {
      {"plain", 5, {tl, tr, br, bl}},
      {"mirrored", 0x10000000 + 5, {tr, tl, bl, br}},
      {"one turn", 0x20000000 + 5, {bl, tl, tr, br}},
      {"two turns", 0x40000000 + 5, {br, bl, tl, tr}},
      {"three turns", 0x60000000 + 5, {tr, br, bl, tl}},
      {"mirrored, one turn", 0x30000000 + 5, {br, tr, tl, bl}},
  };
  for (const Case& c : cases) {
    TileUV out[4];
    // The atlas is 4 columns × 2 rows, matching the corner values above.
    tileCornerUVs(c.value, 4, 2, out);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(out[k].u, c.corners[k].u) << c.name << " corner " << k;
      EXPECT_FLOAT_EQ(out[k].v, c.corners[k].v) << c.name << " corner " << k;
    }
  }
}

TEST_F(Engine2D, TileRectanglesPutRowZeroAtTheTop) {
  // Arguments are column, row, row count, tile width and tile height; row 0 of 3 rows of height 8
  // sits at yBottom (3 − 1 − 0) × 8 = 16.
  const TileRect topLeft = tileLocalRect(0, 0, 3, 16, 8);
  EXPECT_EQ(topLeft.x0, 0);
  EXPECT_EQ(topLeft.x1, 16);
  EXPECT_EQ(topLeft.yBottom, 16);
  EXPECT_EQ(topLeft.yTop, 24);
  // Column 4 starts at 4 × 16 = 64 and the last row, 2, sits at the bottom, y 0.
  const TileRect bottomRight = tileLocalRect(4, 2, 3, 16, 8);
  EXPECT_EQ(bottomRight.x0, 64);
  EXPECT_EQ(bottomRight.yBottom, 0);
  EXPECT_EQ(bottomRight.yTop, 8);
}
