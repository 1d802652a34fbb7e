// Models that fill the GL backend's handle pools, loaded, cloned and drawn by a script in the
// headless runner on Filament's OpenGL backend under the X display (also under the sanitizers).
#include "glb_hostile.h"
#include "hostile_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gltf_fixture::HostileFile;
using namespace gltf_fixture::runs;

// One mesh of 1,000 one-triangle primitives (about 43 KB) loaded four times, each load cloned:
// the handles stay within the pool of small ones and the application goes on. The first load
// and its clone fit; the rest are refused with a line naming the count and the limit.
TEST(GlbEngineLimitsOnGl, AThousandPrimitivesLoadedFourTimesAndClonedStayWithinTheHandlePools) {
  const std::string room = "it needs 3001 index and attribute buffers, the engine holds 6006, and may hold 7680";
  const HostileRun result = loadAll(
      "thousand_primitives",
      [&room](const std::filesystem::path&) {
        const std::vector<uint8_t> model = gltf_fixture::manyPrimitives(1000);
        return std::vector<HostileFile>{{"first", model, "", ""},
                                        {"second", model, room, ""},
                                        {"third", model, room, ""},
                                        {"fourth", model, room, ""}};
      },
      {.timeoutSeconds = 120, .cloneEach = true, .onGl = true});
  expectAsTheFilesSay(result);
  ASSERT_NE(result.run.output.find("ALL LOADED"), std::string::npos) << result.run.output;
  const Load& first = result.loads.at(0);
  ASSERT_TRUE(first.cloned) << result.run.output;
  EXPECT_GT(first.clone, 0) << result.run.output;
  EXPECT_FALSE(hasLine(first.cloneLines, "[GLB] clone refused: ")) << result.run.output;
  EXPECT_NE(result.run.output.find("FEngine resolved backend: OpenGL"), std::string::npos) << result.run.output;
}

// Models whose animator or frames ask more than the engine has: 9,000 morph targets on one
// triangle, 100 primitives of 100, 50 of 64 loaded 17 times, 400 nodes of one 256-joint skin.
// Before, the animator's buffer objects filled the pool of small handles at the first animation
// call (the load now makes it), and the first frame of the skinned nodes ran past the command
// queue; now each is refused with its line and the rest draw.
TEST(GlbEngineLimitsOnGl, MorphTargetsAndSkinnedNodesPastTheRoomAreRefusedAndTheRestDraw) {
  const HostileRun result = loadAll(
      "morph_and_skin", [](const std::filesystem::path&) { return gltf_fixture::morphAndSkinModels(); },
      {.timeoutSeconds = 120, .onGl = true});
  expectAsTheFilesSay(result);
  ASSERT_NE(result.run.output.find("ALL LOADED"), std::string::npos) << result.run.output;
}

}  // namespace
