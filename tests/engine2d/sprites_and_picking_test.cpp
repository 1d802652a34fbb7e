// Sprite attributes and picking with anchors, layers, z and rotation.
#include "engine2d_fixture.h"

using namespace engine2d;

namespace {

Entity2DId makeSprite(Scene2DId scene, float x, float y, float w, float h) {
  const Entity2DId e = c2dCreateEntity();
  c2dSetSprite(e, 0);
  c2dSetSpriteSize(e, w, h);
  c2dSetPosition(e, x, y);
  c2dAddEntityToScene(scene, e);
  return e;
}

}  // namespace

TEST_F(Engine2D, SetSpriteTakesTheSizeOfALiveTexture) {
  const Texture2DId tex = makeTexture(64, 32);
  const Entity2DId e = c2dCreateEntity();
  c2dSetSpriteSize(e, 5, 5);
  c2dSetSpriteFrame(e, 0.1f, 0.2f, 0.3f, 0.4f);
  c2dSetSprite(e, 99);  // not a texture: stored, size kept
  EXPECT_EQ(g_entities[e].kind, C2D_KIND_SPRITE);
  EXPECT_EQ(g_entities[e].texture, 99);
  EXPECT_EQ(g_entities[e].width, 5);
  EXPECT_EQ(g_entities[e].u1, 1);
  c2dSetSprite(e, tex);
  EXPECT_EQ(g_entities[e].width, 64);
  EXPECT_EQ(g_entities[e].height, 32);
  EXPECT_EQ(c2dGetTextureWidth(tex), 64);
  EXPECT_EQ(c2dGetTextureHeight(tex), 32);
}

TEST_F(Engine2D, FramePixelsNeedALiveTexture) {
  const Texture2DId tex = makeTexture(200, 100);
  const Entity2DId e = c2dCreateEntity();
  c2dSetSpriteFramePx(e, 10, 10, 20, 20);  // no texture yet
  EXPECT_EQ(g_entities[e].u0, 0);
  EXPECT_EQ(g_entities[e].v1, 1);
  c2dSetSprite(e, tex);
  c2dSetSpriteFramePx(e, 50, 25, 100, 50);
  EXPECT_FLOAT_EQ(g_entities[e].u0, 0.25f);
  EXPECT_FLOAT_EQ(g_entities[e].v0, 0.25f);
  EXPECT_FLOAT_EQ(g_entities[e].u1, 0.75f);
  EXPECT_FLOAT_EQ(g_entities[e].v1, 0.75f);
  clearTextureSlot(tex);
  c2dSetSpriteFramePx(e, 0, 0, 200, 100);
  EXPECT_FLOAT_EQ(g_entities[e].u0, 0.25f);
  EXPECT_EQ(c2dGetTextureWidth(tex), 0);
}

TEST_F(Engine2D, SpriteAttributesAreStoredUnchanged) {
  const Entity2DId e = c2dCreateEntity();
  c2dSetSpriteColor(e, 2, -1, 0.5f);
  c2dSetSpriteOpacity(e, 1.5f);
  c2dSetSpriteFlip(e, true, false);
  c2dSetSpriteAnchor(e, 0, 1);
  c2dSetLayer(e, -3);
  c2dSetZ(e, 0.25f);
  const Entity2D& s = g_entities[e];
  EXPECT_EQ(s.red, 2);
  EXPECT_EQ(s.green, -1);
  EXPECT_EQ(s.opacity, 1.5f);
  EXPECT_TRUE(s.flipX);
  EXPECT_FALSE(s.flipY);
  EXPECT_EQ(s.anchorY, 1);
  EXPECT_EQ(s.layer, -3);
  EXPECT_EQ(s.z, 0.25f);
  c2dSetDefaultFilter(true);
  EXPECT_TRUE(g_linearFilter);
}

TEST_F(Engine2D, PickingFollowsTheAnchor) {
  struct Case {
    float ax, ay;
    float hitX, hitY;    // inside the quad
    float missX, missY;  // outside it
  };
  // A 10 × 20 sprite at (100, 100). Anchor (0, 0) puts the position at the top-left corner, so
  // the sprite hangs downward; (1, 1) at the bottom-right, so it rises up and to the left.
  const Case cases[] = {
      {0.5f, 0.5f, 104, 109, 106, 100},
      {0, 0, 109, 81, 99, 101},
      {1, 1, 91, 119, 101, 99},
      {0, 1, 109, 119, 109, 99},
  };
  for (const Case& c : cases) {
    engine2d::resetTables();
    SCOPED_TRACE(testing::Message() << "anchor " << c.ax << "," << c.ay);
    const Scene2DId s = c2dCreateScene();
    const Entity2DId e = makeSprite(s, 100, 100, 10, 20);
    c2dSetSpriteAnchor(e, c.ax, c.ay);
    EXPECT_EQ(c2dPickSprite(s, c.hitX, c.hitY), e);
    EXPECT_EQ(c2dPickSprite(s, c.missX, c.missY), 0);
  }
}

TEST_F(Engine2D, PickingEdgesAreInclusive) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId e = makeSprite(s, 0, 0, 10, 10);
  EXPECT_EQ(c2dPickSprite(s, 5, 5), e);
  EXPECT_EQ(c2dPickSprite(s, -5, -5), e);
  EXPECT_EQ(c2dPickSprite(s, 5.01f, 0), 0);
}

TEST_F(Engine2D, PickingPrefersLayerThenZThenListOrder) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId a = makeSprite(s, 0, 0, 10, 10);
  const Entity2DId b = makeSprite(s, 0, 0, 10, 10);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), b);  // equal layer and z: later in the list
  c2dSetZ(a, 1);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), a);
  c2dSetLayer(b, 1);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), b);  // layer beats z
  c2dSetZ(a, 100);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), b);
  c2dRemoveEntityFromScene(s, b);
  c2dAddEntityToScene(s, b);
  c2dSetLayer(b, 0);
  c2dSetZ(b, 100);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), b);  // same layer, same z, now later in the list
}

TEST_F(Engine2D, PickingSkipsWhatIsNotADrawableSprite) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId hidden = makeSprite(s, 0, 0, 10, 10);
  c2dSetVisible(hidden, false);
  const Entity2DId flat = makeSprite(s, 0, 0, 0, 10);
  const Entity2DId negative = makeSprite(s, 0, 0, 10, -1);
  const Entity2DId plain = c2dCreateEntity();
  c2dSetSpriteSize(plain, 10, 10);  // sized, but never made a sprite
  c2dAddEntityToScene(s, plain);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), 0);
  const Entity2DId outside = makeSprite(0, 0, 0, 10, 10);  // in no scene
  EXPECT_EQ(c2dPickSprite(s, 0, 0), 0);
  // A texture of 0 is not drawn but is still picked.
  const Entity2DId untextured = makeSprite(s, 0, 0, 4, 4);
  EXPECT_EQ(c2dPickSprite(s, 0, 0), untextured);
  (void)flat, (void)negative, (void)outside;
}

TEST_F(Engine2D, PickingUsesTheWorldBoxOfTransformedSprites) {
  const Scene2DId s = c2dCreateScene();
  const Entity2DId parent = c2dCreateEntity();
  c2dSetPosition(parent, 100, 0);
  c2dSetScale(parent, 2, 2);
  const Entity2DId e = makeSprite(s, 10, 0, 10, 10);
  c2dSetParent(e, parent, false);  // world centre (120, 0), 20 × 20
  EXPECT_EQ(c2dPickSprite(s, 129, 9), e);
  EXPECT_EQ(c2dPickSprite(s, 131, 0), 0);
  // Turned 45 degrees, the quad's box is larger than the quad: its corner region is picked.
  c2dSetRotation(e, 45);
  EXPECT_EQ(c2dPickSprite(s, 132, 12), e);
  EXPECT_EQ(c2dPickSprite(s, 134, 0), e);
  EXPECT_EQ(c2dPickSprite(s, 135, 15), 0);
}
