// The texture table as the entity store reads it: ids, liveness and pixel size.
#include "engine2d_fixture.h"

using namespace engine2d;

TEST_F(Engine2D, TextureIdsStartAtOneAndAreNeverReused) {
  EXPECT_EQ(allocTexture(), 1);  // the dummy slot 0 comes first
  EXPECT_EQ(g_textures.size(), 2u);
  EXPECT_FALSE(isLiveTexture(0));
  EXPECT_FALSE(isLiveTexture(1));  // a fresh slot is dead until the renderer fills it
  const Texture2DId live = makeTexture(64, 32);
  EXPECT_EQ(live, 2);
  EXPECT_TRUE(isLiveTexture(live));
  clearTextureSlot(live);
  EXPECT_FALSE(isLiveTexture(live));
  EXPECT_EQ(g_textures[live].width, 0);
  EXPECT_EQ(makeTexture(8, 8), 3);
}

TEST_F(Engine2D, TextureSizeIsZeroUnlessLive) {
  const Texture2DId t = makeTexture(64, 32);
  const int32_t bad[] = {0, -1, 99, t + 1};
  for (const int32_t id : bad) {
    EXPECT_EQ(c2dGetTextureWidth(id), 0) << id;
    EXPECT_EQ(c2dGetTextureHeight(id), 0) << id;
    EXPECT_EQ(liveTexture(id), nullptr) << id;
  }
  EXPECT_EQ(c2dGetTextureWidth(t), 64);
  EXPECT_EQ(c2dGetTextureHeight(t), 32);
  ASSERT_NE(liveTexture(t), nullptr);
  clearTextureSlot(t);
  clearTextureSlot(0);   // the dummy and unknown slots are left alone
  clearTextureSlot(50);
  EXPECT_EQ(c2dGetTextureWidth(t), 0);
}

TEST_F(Engine2D, SpritesKeepTheirSizeWhenTheirTextureGoes) {
  const Texture2DId t = makeTexture(20, 10);
  const Entity2DId e = c2dCreateEntity();
  c2dSetSprite(e, t);
  clearTextureSlot(t);
  EXPECT_EQ(g_entities[e].texture, t);
  EXPECT_EQ(g_entities[e].width, 20);
  c2dSetSprite(e, t);  // dead now: the size stays
  EXPECT_EQ(g_entities[e].width, 20);
}
