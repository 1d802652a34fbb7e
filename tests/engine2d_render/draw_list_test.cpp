// The draw list on the CPU: order, quads, batches and the tiles a camera can see. No GL.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "c2d.h"
#include "draw_list.h"
#include "tables.h"
#include "texture_table.h"

using namespace engine2d;

namespace {

class DrawList2D : public testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from empty tables; the 800 × 600 viewport is what the visible-tile and
    // camera checks below depend on.
    resetTables();
    c2dSetViewport(800, 600);
    scene = c2dCreateScene();
  }
  void TearDown() override { resetTables(); }

  // A live texture slot of that size, as the renderer records it (no GPU image needed here).
  static Texture2DId texture(int32_t w = 4, int32_t h = 4) {
    // The draw list reads only the slot's alive flag and size, so these fields are all a sprite
    // needs to count as drawable.
    const int32_t id = allocTexture();
    g_textures[id].alive = true;
    g_textures[id].width = w;
    g_textures[id].height = h;
    return id;
  }

  Entity2DId sprite(Texture2DId tex, float z = 0, int32_t layer = 0) {
    const Entity2DId e = c2dCreateEntity();
    c2dSetSprite(e, tex);
    c2dSetSpriteSize(e, 10, 10);
    c2dSetZ(e, z);
    c2dSetLayer(e, layer);
    c2dAddEntityToScene(scene, e);
    return e;
  }

  // Rebuilds into the member list, so tests can read its vertices and batches after calling this.
  std::vector<int32_t> order() {
    buildDrawList(g_scenes[scene], list);
    std::vector<int32_t> ids;
    for (const DrawItem& item : list.items) ids.push_back(item.entity);
    return ids;
  }

  Scene2DId scene = 0;
  DrawList list;
};

TEST_F(DrawList2D, SortsByLayerThenKeyThenTextureKeepingListOrder) {
  const Texture2DId t1 = texture();
  const Texture2DId t2 = texture();
  const Entity2DId a = sprite(t2, 0, 0);
  const Entity2DId b = sprite(t1, 0, 0);
  const Entity2DId c = sprite(t2, 0, 0);
  const Entity2DId d = sprite(t1, -1, 1);
  const Entity2DId e = sprite(t1, -3, 0);
  // Layer 0 comes first, and in it e with key −3; b, a and c share key 0, so t1 goes before t2 and
  // a keeps its place before c; d comes last on layer 1 despite key −1.
  EXPECT_EQ(order(), (std::vector<int32_t>{e, b, a, c, d}));
  // A batch ends whenever the texture changes between adjacent items, so t1 has two batches: e, b,
  // then d alone.
  ASSERT_EQ(list.batches.size(), 3u);
  EXPECT_EQ(list.batches[0].texture, t1);
  EXPECT_EQ(list.batches[0].quadCount, 2);
  EXPECT_EQ(list.batches[1].texture, t2);
  EXPECT_EQ(list.batches[1].firstQuad, 2);
  EXPECT_EQ(list.batches[1].quadCount, 2);
  EXPECT_EQ(list.batches[2].quadCount, 1);
}

TEST_F(DrawList2D, YSortedLayersOrderByWorldYAndNaNKeysGoLast) {
  c2dSetLayerYSort(scene, 0, true);
  const Texture2DId t = texture();
  const Entity2DId high = sprite(t);
  c2dSetPosition(high, 0, 50);
  const Entity2DId low = sprite(t, 99);
  c2dSetPosition(low, 0, -50);
  const Entity2DId nan = sprite(t);
  g_entities[nan].y = NAN;
  // A direct field write needs the revision bump so the world y is worked out again.
  g_entities[nan].localRevision++;
  const Entity2DId middle = sprite(t);
  // Higher world y draws first; low's z of 99 plays no part on a y-sorted layer, and the NaN key
  // goes after every number.
  EXPECT_EQ(order(), (std::vector<int32_t>{high, middle, low, nan}));
}

TEST_F(DrawList2D, SkipsWhatCannotBeDrawn) {
  const Texture2DId t = texture();
  const Entity2DId shown = sprite(t);
  // This texture id was never allocated.
  sprite(t + 7);  // no such texture
  const Entity2DId hidden = sprite(t);
  c2dSetVisible(hidden, false);
  const Entity2DId flat = sprite(t);
  c2dSetSpriteSize(flat, 0, 10);
  // A plain entity has no sprite to draw.
  c2dAddEntityToScene(scene, c2dCreateEntity());  // a plain entity
  const Entity2DId gone = sprite(t);
  c2dDestroyEntity(gone);
  EXPECT_EQ(order(), (std::vector<int32_t>{shown}));
}

TEST_F(DrawList2D, SpriteQuadsCarryCornersTextureCoordinatesAndColour) {
  const Texture2DId t = texture(10, 10);
  const Entity2DId e = sprite(t);
  c2dSetSpriteSize(e, 10, 20);
  c2dSetSpriteAnchor(e, 0, 1);  // the position at the top-left corner
  c2dSetPosition(e, 5, 5);
  c2dSetRotation(e, 90);
  // The frame is u0, v0, u1, v1 = 0.1, 0.2, 0.3, 0.4, as the expected UVs show.
  c2dSetSpriteFrame(e, 0.1f, 0.2f, 0.3f, 0.4f);
  c2dSetSpriteColor(e, 0.5f, 0.25f, 1);
  c2dSetSpriteOpacity(e, 0.75f);
  // A horizontal flip swaps u0 and u1 on each edge.
  c2dSetSpriteFlip(e, true, false);
  order();
  ASSERT_EQ(list.vertices.size(), 4u);
  // Local corners: x 0 .. 10, y top 20 .. bottom 0; turned a quarter counter-clockwise: (x, y) → (-y, x).
  const float expected[4][4] = {
      {5 - 20, 5 + 0, 0.3f, 0.2f},   // top-left: flipped, so u1
      {5 - 20, 5 + 10, 0.1f, 0.2f},  // top-right
      {5 - 0, 5 + 10, 0.1f, 0.4f},   // bottom-right
      {5 - 0, 5 + 0, 0.3f, 0.4f},    // bottom-left
  };
  for (int k = 0; k < 4; ++k) {
    const V2D& v = list.vertices[static_cast<size_t>(k)];
    EXPECT_NEAR(v.x, expected[k][0], 1e-4) << k;
    EXPECT_NEAR(v.y, expected[k][1], 1e-4) << k;
    EXPECT_NEAR(v.u, expected[k][2], 1e-6) << k;
    EXPECT_NEAR(v.v, expected[k][3], 1e-6) << k;
    EXPECT_EQ(v.r, 0.5f);
    EXPECT_EQ(v.g, 0.25f);
    EXPECT_EQ(v.b, 1.0f);
    EXPECT_EQ(v.a, 0.75f);
  }
  // Linear filtering insets a sub-rectangle by half a texel (0.05 of this 10-texel texture).
  c2dSetDefaultFilter(true);
  order();
  // Half a texel moves each edge inward: flipped u 0.3 − 0.05 = 0.25, u0 0.1 + 0.05 = 0.15, v 0.2
  // + 0.05 = 0.25 and 0.4 − 0.05 = 0.35.
  EXPECT_NEAR(list.vertices[0].u, 0.25f, 1e-6);
  EXPECT_NEAR(list.vertices[1].u, 0.15f, 1e-6);
  EXPECT_NEAR(list.vertices[0].v, 0.25f, 1e-6);
  EXPECT_NEAR(list.vertices[2].v, 0.35f, 1e-6);
}

Entity2DId bigMap(Scene2DId scene, Texture2DId t, int32_t cols, int32_t rows, float tile) {
  // Every cell is 0, which is atlas cell 0 and drawn; the product is taken in size_t so large
  // grids do not overflow int.
  std::vector<int32_t> tiles(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
  const Entity2DId map =
      c2dCreateTilemap(t, cols, rows, tile, tile, 1, 1, tiles.data(), static_cast<int64_t>(tiles.size()));
  c2dAddEntityToScene(scene, map);
  return map;
}

TEST_F(DrawList2D, ABigTilemapEmitsOnlyTheTilesNearTheView) {
  const Entity2DId map = bigMap(scene, texture(), 2000, 2000, 16);
  c2dCameraSetPosition(scene, 16000, 16000);
  order();
  const size_t quads = list.vertices.size() / 4;
  // The view's half-diagonal is 500 units: at most ceil(1000 / 16) + 3 tiles each way.
  EXPECT_GT(quads, 800u / 16 * 600 / 16);
  EXPECT_LE(quads, 66u * 66u);
  (void)map;
}

// Every tile whose centre shows in the view is emitted, for turned cameras and turned maps.
TEST_F(DrawList2D, TurningTheCameraOrTheMapLeavesNoVisibleTileOut) {
  const Entity2DId map = bigMap(scene, texture(), 200, 200, 10);
  const struct {
    float camDegrees, mapDegrees, zoom, camX;
  } cases[] = {{0, 0, 1, 600}, {45, 0, 1, 600}, {0, 30, 2, 600}, {-70, 20, 0.7f, 600}, {90, 90, 1.3f, -600}};
  for (const auto& c : cases) {
    c2dCameraSetPosition(scene, c.camX, 1100);
    c2dCameraSetRotation(scene, c.camDegrees);
    c2dCameraSetZoom(scene, c.zoom);
    c2dSetRotation(map, c.mapDegrees);
    c2dSetPosition(map, 100, 200);
    // The map's world matrix is built here from the same values, apart from the engine's own
    // world-transform code.
    const Mat23 world = mat23FromTransform(100, 200, c.mapDegrees * kDegreesToRadians, 1, 1);
    // The returned column and row ranges are half-open: start included, end excluded.
    const TileRange range = visibleTileRange(*g_entities[map].tilemap, world, g_scenes[scene].camera);
    int shown = 0;
    for (int32_t row = 0; row < 200; ++row) {
      for (int32_t col = 0; col < 200; ++col) {
        // Tile centres are col × 10 + 5, and the row is flipped as 199 − row because row 0 is at
        // the top of the map.
        const Point2 centre = mat23Apply(world, 10.0f * col + 5, 10.0f * (199 - row) + 5);
        float screen[2];
        c2dCameraWorldToScreen(scene, screen, centre.x, centre.y);
        if (screen[0] < 0 || screen[0] > 800 || screen[1] < 0 || screen[1] > 600) continue;
        ++shown;
        EXPECT_TRUE(col >= range.colStart && col < range.colEnd && row >= range.rowStart && row < range.rowEnd)
            << "tile " << col << ", " << row << " at camera " << c.camDegrees << " map " << c.mapDegrees;
      }
    }
    // Each case must show more than 100 tiles, so a pass cannot come from an empty view.
    EXPECT_GT(shown, 100) << "camera " << c.camDegrees << " map " << c.mapDegrees;
  }
}

TEST_F(DrawList2D, MeaninglessTileRangesDrawNothingThatFrame) {
  const Texture2DId t = texture();
  const Entity2DId map = bigMap(scene, t, 50, 50, 10);
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"tile width 0", [&] { g_entities[map].tilemap->tileW = 0; }},
      {"negative tile height", [&] { g_entities[map].tilemap->tileH = -4; }},
      {"NaN tile width", [&] { g_entities[map].tilemap->tileW = NAN; }},
      {"infinite tile height", [&] { g_entities[map].tilemap->tileH = INFINITY; }},
      {"NaN camera", [&] { g_scenes[scene].camera.x = NAN; }},
      {"infinite camera", [&] { g_scenes[scene].camera.y = -INFINITY; }},
      {"NaN map matrix", [&] {
         g_entities[map].scaleX = NAN;
         // The scale is read again only after the revision bump.
         g_entities[map].localRevision++;
       }},
      {"camera far away", [&] { g_scenes[scene].camera.x = 1e30f; }},
  };
  for (const Case& c : cases) {
    // Restoring valid tiles, scale and camera, and checking that the map draws, before each spoil
    // shows that an empty list comes from that one change.
    g_entities[map].tilemap->tileW = 10;
    g_entities[map].tilemap->tileH = 10;
    g_entities[map].scaleX = 1;
    g_entities[map].localRevision++;
    g_scenes[scene].camera = Camera2D{};
    order();
    ASSERT_GT(list.vertices.size(), 0u) << c.name;
    c.spoil();
    order();
    EXPECT_EQ(list.vertices.size(), 0u) << c.name;
  }
}

TEST_F(DrawList2D, TilemapsOfADestroyedTextureAndEmptyCellsEmitNothing) {
  const Texture2DId t = texture();
  const int32_t tiles[] = {-1, 0, -5, 0};
  const Entity2DId map = c2dCreateTilemap(t, 2, 2, 10, 10, 1, 1, tiles, 4);
  c2dAddEntityToScene(scene, map);
  order();
  // −1 and −5 are both empty, so only the two cells holding 0 emit quads: 2 × 4 = 8 vertices.
  EXPECT_EQ(list.vertices.size(), 8u);
  clearTextureSlot(t);
  order();
  EXPECT_EQ(list.vertices.size(), 0u);
  EXPECT_EQ(list.items.size(), 1u) << "listed, but its texture is tested only when emitted";
}

TEST_F(DrawList2D, CameraClipMatrixPutsTheCameraCentreAtTheViewCentre) {
  Camera2D camera;
  camera.x = 30;
  camera.y = -20;
  camera.zoom = 2;
  camera.rotation = 0.5f;
  float m[16];
  cameraClipMatrix(camera, m);
  // The matrix is column-major 4 × 4, with translation at indices 12 and 13; this applies it to
  // (x, y, 0, 1).
  auto clip = [&](float x, float y) { return std::pair{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]}; };
  auto [cx, cy] = clip(30, -20);
  EXPECT_NEAR(cx, 0, 1e-5);
  EXPECT_NEAR(cy, 0, 1e-5);
  // A world point reaches the same view point as the camera conversion says.
  float screen[2];
  g_scenes[scene].camera = camera;
  c2dCameraWorldToScreen(scene, screen, 60, 10);
  auto [px, py] = clip(60, 10);
  // Clip x −1..1 spans 0..800; clip y is flipped, so screen y grows downwards over 0..600.
  EXPECT_NEAR((px + 1) / 2 * 800, screen[0], 1e-2);
  EXPECT_NEAR((1 - py) / 2 * 600, screen[1], 1e-2);
}

}  // namespace
