// The example project shows its SVG mark as an image node.

#include "media_node_fixture.h"

#include "script_file.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

TEST_F(MediaNodeTest, TheExampleProjectShowsAnImage) {
  std::optional<std::string> code = readScriptFile(VANTREL_SOURCE_RESOURCES "/examples/showcase/app.js");
  ASSERT_TRUE(code);
  run(*code);
  NodeImage* logo = nullptr;
  ASSERT_TRUE(waitFor([&] {
    const std::shared_ptr<UIScreen>& screen = store().currentScreen();
    if (!screen) return false;
    for (const auto& entry : screen->nodes)
      if (auto* found = dynamic_cast<NodeImage*>(entry.second.get())) logo = found;
    return logo && !logo->shownPicture().isNull();
  }));
  // Where the mark is on the root, in points.
  const pv::Rect frame(logo->view().convertToWindow({0, 0}), logo->view().frame().size());
  EXPECT_EQ(frame.width, 72);
  EXPECT_EQ(frame.height, 72);
  const pv::Image pixels = shot();
  // The blue disc around a white stroke.
  EXPECT_TRUE(pixelNear(pixels, static_cast<int>(frame.x + 8), static_cast<int>(frame.midY()), 0x2f, 0x6f, 0xed, 24));
  EXPECT_TRUE(pixelNear(pixels, static_cast<int>(frame.midX()), static_cast<int>(frame.y + 48), 255, 255, 255, 40));
}

}  // namespace
}  // namespace vantrel::testing
