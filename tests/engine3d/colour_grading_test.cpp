// Every scene's View takes the engine's one colour grading (linear tone mapping, so that the
// post-processing path shows colours as scripts give them), and each engine has its own.
#include "layer_fixture.h"

#include <filament/View.h>

namespace creator3d::test {
namespace {

using ColourGrading = NoopLayer;

TEST_F(ColourGrading, EveryViewTakesTheEnginesOneGradingAndANewEngineItsOwn) {
  const filament::ColorGrading* first = layer().colorGrading;
  ASSERT_NE(first, nullptr);
  for (SceneId id : {createScene(), createScene()}) EXPECT_EQ(sceneAt(id)->view->getColorGrading(), first) << id;
  init();  // a second engine replaces the first with everything in it
  const filament::ColorGrading* second = layer().colorGrading;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sceneAt(createScene())->view->getColorGrading(), second);
  destroyEngine();
  EXPECT_EQ(layer().colorGrading, nullptr);
}

}  // namespace
}  // namespace creator3d::test
