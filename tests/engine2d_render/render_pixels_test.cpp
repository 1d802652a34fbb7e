// Real pixels of the 2D renderer: clear colours, order rules, placement, flips, frames, tint,
// opacity, texture orientation, tiles, filtering and buffer growth.
#include <cmath>
#include <functional>
#include <string>

#include "render_fixture.h"

using namespace engine2d;

namespace {

// A 2 × 2 texture: red top-left, green top-right, blue bottom-left, white bottom-right.
Texture2DId quadrantTexture() {
  const std::vector<uint8_t> p = gridPixels(2, 2, {kRed, kGreen, kBlue, kWhite});
  return c2dCreateTextureFromRGBA(p.data(), 2, 2);
}

}  // namespace

TEST_F(Render2D, ClearsToTheOpenSceneColourElseTheGlobalOne) {
  c2dSetClearColor(0, 0, 1, 1);
  render();
  EXPECT_EQ(at(0, 0), kBlue) << "no scene open";
  const Scene2DId scene = openScene();
  render();
  EXPECT_EQ(at(10, 10), kBlue) << "a scene without its own colour";
  c2dSceneSetClearColor(scene, 0, 1, 0, 1);
  render();
  EXPECT_EQ(at(kW - 1, kH - 1), kGreen);
  c2dDestroyScene(scene);
  render();
  EXPECT_EQ(at(5, 5), kBlue) << "the destroyed scene falls back to the global colour";
}

TEST_F(Render2D, FramesDoNothingBeforeSetUpButAfterItAlwaysClear) {
  g_renderer.initialised = false;
  c2dSetClearColor(1, 0, 0, 1);
  render();
  EXPECT_EQ(at(0, 0), (Rgba{0, 0, 0, 0})) << "not even a clear before c2dInitGL";
  c2dInitGL();
  render();
  EXPECT_EQ(at(0, 0), kRed);
}

// Two overlapping sprites, A (red, first in the scene list) and B (green, second): which shows.
TEST_F(Render2D, OrderRulesDecideWhichSpriteIsOnTop) {
  struct Case {
    const char* name;
    std::function<void(Scene2DId, Entity2DId a, Entity2DId b)> arrange;
    bool sameTexture;   // both white, tinted red and green
    bool redTextureHigherId;
    Rgba top;
  };
  const Case cases[] = {
      {"higher z on top", [](Scene2DId, Entity2DId a, Entity2DId) { c2dSetZ(a, 1); }, false, false, kRed},
      {"later in the list on top with equal keys and one texture", [](Scene2DId, Entity2DId, Entity2DId) {}, true,
       false, kGreen},
      {"higher texture id on top with equal keys", [](Scene2DId, Entity2DId, Entity2DId) {}, false, true, kRed},
      {"higher texture id on top whatever the list order", [](Scene2DId, Entity2DId, Entity2DId) {}, false, false,
       kGreen},
      {"higher layer on top, whatever z",
       [](Scene2DId, Entity2DId a, Entity2DId b) {
         c2dSetLayer(a, 1);
         c2dSetZ(b, 50);
       },
       false, false, kRed},
      {"y-sorted layer: the lower origin on top, whatever z",
       [](Scene2DId s, Entity2DId a, Entity2DId b) {
         c2dSetLayerYSort(s, 0, true);
         c2dSetPosition(a, 0, -2);
         c2dSetZ(a, -10);
         c2dSetZ(b, 10);
       },
       false, false, kRed},
      {"a layer that is not y-sorted uses z",
       [](Scene2DId s, Entity2DId a, Entity2DId b) {
         c2dSetLayerYSort(s, 1, true);
         c2dSetPosition(a, 0, -2);
         c2dSetZ(b, 10);
       },
       false, false, kGreen},
  };
  for (const Case& c : cases) {
    clean();
    c2dInitGL();
    c2dSetViewport(kW, kH);
    c2dSetClearColor(0, 0, 0, 1);
    const Scene2DId scene = openScene();
    Texture2DId red = 0, green = 0;
    if (c.sameTexture) {
      red = green = texture(1, 1, kWhite);
    } else if (c.redTextureHigherId) {
      green = texture(1, 1, kGreen);
      red = texture(1, 1, kRed);
    } else {
      red = texture(1, 1, kRed);
      green = texture(1, 1, kGreen);
    }
    const Entity2DId a = sprite(scene, red, 0, 0, 40, 40);
    const Entity2DId b = sprite(scene, green, 0, 0, 40, 40);
    if (c.sameTexture) {
      c2dSetSpriteColor(a, 1, 0, 0);
      c2dSetSpriteColor(b, 0, 1, 0);
    }
    c.arrange(scene, a, b);
    render();
    EXPECT_EQ(at(kW / 2, kH / 2), c.top) << c.name;
  }
}

// A small red square at world (30, 10) shows where the camera conversion says, whatever the
// camera's position, zoom and rotation and the view's density.
TEST_F(Render2D, SpritesLandWhereTheCameraConversionSays) {
  struct Case {
    float camX, camY, zoom, degrees, density;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 1}, {20, -5, 1, 0, 1}, {0, 0, 2, 0, 1}, {0, 0, 0.5f, 0, 1},
      {0, 0, 1, 30, 1}, {10, 5, 1.5f, -60, 1}, {0, 0, 1, 0, 2}, {25, 8, 2, 45, 2},
  };
  for (const Case& c : cases) {
    clean();
    c2dInitGL();
    c2dSetViewport(kW, kH);
    c2dSetDensity(c.density);
    c2dSetClearColor(0, 0, 0, 1);
    const Scene2DId scene = openScene();
    c2dCameraSetPosition(scene, c.camX, c.camY);
    c2dCameraSetZoom(scene, c.zoom);
    c2dCameraSetRotation(scene, c.degrees);
    sprite(scene, texture(1, 1, kRed), 30, 10, 6, 6);
    render();
    const std::string label = "camera (" + std::to_string(c.camX) + ", " + std::to_string(c.camY) + ") zoom " +
                              std::to_string(c.zoom) + " rotation " + std::to_string(c.degrees) + " density " +
                              std::to_string(c.density);
    const auto [px, py] = viewPixel(scene, 30, 10, c.density);
    ASSERT_TRUE(px >= 0 && px < kW && py >= 0 && py < kH) << label;
    EXPECT_EQ(at(px, py), kRed) << label;
    const auto [qx, qy] = viewPixel(scene, 30 + 12, 10, c.density);
    if (qx >= 0 && qx < kW && qy >= 0 && qy < kH) {
      EXPECT_EQ(at(qx, qy), kBlack) << label << " (beside it)";
    }
  }
}

// The texture's top-left texel shows at the sprite's top-left corner; flips mirror it.
TEST_F(Render2D, TextureOrientationAndFlips) {
  struct Case {
    bool flipX, flipY;
    Rgba topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {false, false, kRed, kGreen, kBlue, kWhite},
      {true, false, kGreen, kRed, kWhite, kBlue},
      {false, true, kBlue, kWhite, kRed, kGreen},
      {true, true, kWhite, kBlue, kGreen, kRed},
  };
  const Scene2DId scene = openScene();
  const Entity2DId e = sprite(scene, quadrantTexture(), 0, 0, 80, 80);
  for (const Case& c : cases) {
    c2dSetSpriteFlip(e, c.flipX, c.flipY);
    render();
    const std::string label = "flipX " + std::to_string(c.flipX) + " flipY " + std::to_string(c.flipY);
    EXPECT_EQ(at(80, 30), c.topLeft) << label;
    EXPECT_EQ(at(120, 30), c.topRight) << label;
    EXPECT_EQ(at(80, 70), c.bottomLeft) << label;
    EXPECT_EQ(at(120, 70), c.bottomRight) << label;
  }
}

TEST_F(Render2D, SpriteFramesShowTheirPartOfTheTexture) {
  const Scene2DId scene = openScene();
  const Entity2DId e = sprite(scene, quadrantTexture(), 0, 0, 80, 80);
  c2dSetSpriteFrame(e, 0.5f, 0, 1, 0.5f);
  render();
  EXPECT_EQ(at(70, 30), kGreen);
  EXPECT_EQ(at(130, 70), kGreen);
  c2dSetSpriteFramePx(e, 0, 1, 1, 1);
  render();
  EXPECT_EQ(at(100, 50), kBlue);
}

TEST_F(Render2D, FlipXStaysMirroredWhileAnAnimationChangesFrames) {
  const Scene2DId scene = openScene();
  const std::vector<uint8_t> p = gridPixels(4, 1, {kRed, kGreen, kBlue, kWhite});
  const Entity2DId e = sprite(scene, c2dCreateTextureFromRGBA(p.data(), 4, 1), 0, 0, 80, 40);
  const float frames[] = {0, 0, 0.5f, 1, 0.5f, 0, 1, 1};
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames, 2, 10, true, 8));
  c2dSetSpriteFlip(e, true, false);
  render(1000);
  EXPECT_EQ(at(80, 50), kGreen);
  EXPECT_EQ(at(120, 50), kRed);
  render(1040);
  render(1080);
  render(1120);  // 0.12 s at 10 frames a second: the second frame
  ASSERT_EQ(c2dGetAnimationFrame(e), 1);
  EXPECT_EQ(at(80, 50), kWhite);
  EXPECT_EQ(at(120, 50), kBlue);
}

TEST_F(Render2D, TintAndOpacityBlendOverWhatIsBeneath) {
  const Scene2DId scene = openScene();
  const Entity2DId tinted = sprite(scene, texture(1, 1, kWhite), -50, 0, 40, 40);
  c2dSetSpriteColor(tinted, 1, 0.5f, 0);
  c2dSetSpriteOpacity(tinted, 0.5f);
  sprite(scene, texture(1, 1, Rgba{255, 0, 0, 128}), 50, 0, 40, 40);  // straight alpha in the texture
  render();
  EXPECT_TRUE(near(at(50, 50), Rgba{128, 64, 0, 255})) << at(50, 50);
  EXPECT_TRUE(near(at(150, 50), Rgba{128, 0, 0, 255})) << at(150, 50);
}

TEST_F(Render2D, DestroyedTexturesAndHiddenEntitiesDrawNothing) {
  const Scene2DId scene = openScene();
  const Texture2DId tex = texture(1, 1, kRed);
  const Entity2DId a = sprite(scene, tex, -50, 0, 20, 20);
  const Entity2DId b = sprite(scene, texture(1, 1, kGreen), 50, 0, 20, 20);
  render();
  EXPECT_EQ(at(50, 50), kRed);
  c2dSetVisible(b, false);
  c2dDestroyTexture(tex);
  render();
  EXPECT_EQ(at(50, 50), kBlack);
  EXPECT_EQ(at(150, 50), kBlack);
  (void)a;
}

// Four 40 × 40 tiles from a one-cell atlas (the quadrant texture): plain, mirrored, turned a
// quarter clockwise, and a hole. The map's bottom-left corner sits at world (-80, -20).
TEST_F(Render2D, TileCornersFollowMirrorAndTurnsAndHolesStayEmpty) {
  const Scene2DId scene = openScene();
  const int32_t tiles[] = {0, C2D_TILE_MIRROR, 1 << C2D_TILE_TURN_SHIFT, -1};
  const Entity2DId map = c2dCreateTilemap(quadrantTexture(), 4, 1, 40, 40, 1, 1, tiles, 4);
  c2dSetPosition(map, -80, -20);
  c2dAddEntityToScene(scene, map);
  render();
  struct Expect {
    Rgba tl, tr, bl, br;
  };
  const Expect expected[] = {
      {kRed, kGreen, kBlue, kWhite},
      {kGreen, kRed, kWhite, kBlue},
      {kBlue, kRed, kWhite, kGreen},
      {kBlack, kBlack, kBlack, kBlack},
  };
  for (int col = 0; col < 4; ++col) {
    const int left = 20 + 40 * col;
    const Expect& e = expected[col];
    EXPECT_EQ(at(left + 10, 40), e.tl) << "tile " << col;
    EXPECT_EQ(at(left + 30, 40), e.tr) << "tile " << col;
    EXPECT_EQ(at(left + 10, 60), e.bl) << "tile " << col;
    EXPECT_EQ(at(left + 30, 60), e.br) << "tile " << col;
  }
}

TEST_F(Render2D, TilesPickTheirAtlasCellRowByRow) {
  const Scene2DId scene = openScene();
  // A 2 × 2 atlas of one texel per cell; map of 2 × 2 tiles showing cells 3 2 / 1 0.
  const int32_t tiles[] = {3, 2, 1, 0};
  const Entity2DId map = c2dCreateTilemap(quadrantTexture(), 2, 2, 20, 20, 2, 2, tiles, 4);
  c2dSetPosition(map, -20, -20);
  c2dAddEntityToScene(scene, map);
  render();
  EXPECT_EQ(at(90, 40), kWhite);
  EXPECT_EQ(at(110, 40), kBlue);
  EXPECT_EQ(at(90, 60), kGreen);
  EXPECT_EQ(at(110, 60), kRed);
}

// Under linear filtering a sprite showing the whole texture is not inset, while a tile always is:
// a two-texel red|green texture stretched over 100 pixels shows pure red a quarter of the way in
// on the sprite, and already some green on the tile.
TEST_F(Render2D, LinearFilteringInsetsTilesAndSubRectanglesButNotWholeSprites) {
  c2dSetDefaultFilter(true);
  const Scene2DId scene = openScene();
  const std::vector<uint8_t> p = gridPixels(2, 1, {kRed, kGreen});
  const Texture2DId tex = c2dCreateTextureFromRGBA(p.data(), 2, 1);
  sprite(scene, tex, 0, 25, 100, 40);  // screen x 50 .. 150, y 5 .. 45
  const int32_t tiles[] = {0};
  const Entity2DId map = c2dCreateTilemap(tex, 1, 1, 100, 40, 1, 1, tiles, 1);
  c2dSetPosition(map, -50, -45);  // screen x 50 .. 150, y 55 .. 95
  c2dAddEntityToScene(scene, map);
  render();
  const Rgba wholeSprite = at(62, 25);
  const Rgba tile = at(62, 75);
  EXPECT_LE(wholeSprite.g, 2) << wholeSprite;
  EXPECT_GE(tile.g, 16) << tile;

  // A sprite showing the left half of red red | green green samples half a texel inside it: its
  // right edge stays red instead of blending with the green beyond.
  clean();
  c2dInitGL();
  c2dSetViewport(kW, kH);
  c2dSetClearColor(0, 0, 0, 1);
  const Scene2DId again = openScene();
  const std::vector<uint8_t> q = gridPixels(4, 1, {kRed, kRed, kGreen, kGreen});
  const Entity2DId half = sprite(again, c2dCreateTextureFromRGBA(q.data(), 4, 1), 0, 0, 100, 40);
  c2dSetSpriteFrame(half, 0, 0, 0.5f, 1);
  c2dSetDefaultFilter(true);
  render();
  EXPECT_LE(at(149, 50).g, 2) << at(149, 50);
  c2dSetDefaultFilter(false);
  render();
  EXPECT_EQ(at(149, 50), kRed) << "nearest filtering";
}

TEST_F(Render2D, GpuBuffersGrowGeometricallyAndOnlyWhenQuadsAreDrawn) {
  const Scene2DId scene = openScene();
  c2dAddEntityToScene(scene, c2dCreateEntity());  // nothing drawable
  render();
  EXPECT_EQ(g_renderer.capacity, 0) << "frames that only clear make no buffer";
  const Texture2DId tex = texture(1, 1, kRed);
  for (int i = 0; i < 10; ++i) sprite(scene, tex, 0, 0, 2, 2);
  render();
  EXPECT_EQ(g_renderer.capacity, 1024);
  for (int i = 10; i < 1025; ++i) sprite(scene, tex, 0, 0, 2, 2);
  render();
  EXPECT_EQ(g_renderer.capacity, 2048);
  EXPECT_EQ(at(kW / 2, kH / 2), kRed);

  resetRendererFrameState();
  for (int i = 1025; i < 5000; ++i) sprite(scene, tex, 0, 0, 2, 2);
  render();
  EXPECT_EQ(g_renderer.capacity, 5000) << "a first frame larger than twice the start goes straight to its need";
  EXPECT_EQ(at(kW / 2, kH / 2), kRed);
}

TEST_F(Render2D, TheViewportSitsAtTheTargetsTopLeftCorner) {
  c2dSetViewport(kW / 2, kH / 2);
  const Scene2DId scene = openScene();
  sprite(scene, texture(1, 1, kRed), 0, 0, 10, 10);  // the camera centre: (50, 25) of the target
  render();
  EXPECT_EQ(at(50, 25), kRed);
  EXPECT_EQ(at(150, 75), kBlack);
}
