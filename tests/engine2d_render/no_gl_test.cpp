// Without GL (VANTREL_2D_GL=none, set by the test command): textures keep ids and sizes, frames
// run every step but drawing, and one line says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c2d.h"
#include "tables.h"

namespace {

// Collects the entity ids the animation callback reports; it is a global because the callback is a
// captureless lambda with nowhere else to write.
std::vector<int> g_anim;

TEST(Render2DWithoutGL, TexturesKeepIdsAndSizesAndFramesRunWithoutDrawing) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(c2dGLAvailable());
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("[creator-2d] no OpenGL for 2D (none: GL turned off)"), std::string::npos) << said;
  // A second query must print nothing, because the reason line appears only once.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(c2dGLAvailable());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "said once";

  // Enough white RGBA bytes for an 8 × 4 texture, four bytes per pixel.
  const std::vector<uint8_t> pixels(8 * 4 * 4, 255);
  const Texture2DId t = c2dCreateTextureFromRGBA(pixels.data(), 8, 4);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(c2dGetTextureWidth(t), 8);
  EXPECT_EQ(c2dGetTextureHeight(t), 4);
  EXPECT_EQ(c2dCreateTextureFromRGBA(pixels.data(), 0, 4), 0);
  c2dUpdateTextureFromRGBA(t, pixels.data(), 2, 16);
  EXPECT_EQ(c2dGetTextureWidth(t), 2);
  EXPECT_EQ(c2dGetTextureHeight(t), 16);
  c2dDestroyTexture(t);
  EXPECT_EQ(c2dGetTextureWidth(t), 0);
  // Targets need GL, so creating one answers 0.
  EXPECT_EQ(c2dCreateTarget(10, 10), 0);

  c2dInitGL();
  const Scene2DId scene = c2dCreateScene();
  c2dOpenScene(scene);
  const Entity2DId e = c2dCreateEntity();
  c2dSetSprite(e, c2dCreateTextureFromRGBA(pixels.data(), 8, 4));
  c2dAddEntityToScene(scene, e);
  const float frames[] = {0, 0, 1, 1, 0, 0, 1, 1};
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames, 2, 100, true, 8));
  c2dSetAnimEventCallback([](int32_t entity, int32_t, int32_t) { g_anim.push_back(entity); });
  // No target 1 exists, yet the frame still runs its steps. The first frame has dt 0, so the two
  // expected events come from the two later frames.
  c2dRenderGL(1, 1000);
  c2dRenderGL(0, 1030);
  c2dRender(1060);
  EXPECT_EQ(g_anim, (std::vector<int>{e, e}));
  std::vector<uint8_t> out(400, 7);
  // Reading fails because no target was ever created.
  EXPECT_FALSE(c2dReadTarget(1, out.data(), 400));
}

}  // namespace
