// Each plain-view property as the user sees it: rendered in the offscreen root and sampled.

#include "ui_store_fixture.h"

#include "ui/decorations/borders_and_radii.h"
#include "ui/decorations/view_decorations.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Builds on UIStoreTest: run evaluates script, render returns an image of the offscreen root, and
// pixelNear compares one sample with an expected colour, with an optional tolerance as in Opacity.
class ApplierRenderTest : public UIStoreTest {
 protected:
  // One 200 x 200 box at (100, 100) on a white screen, with extra style entries.
  void box(const std::string& style, const std::string& children = "[]") {
    // Object.assign lays the extra entries over the defaults, so a style can override any of them.
    // A second box() in one test starts from the defaults again, which is why earlier entries such
    // as borderWidth are gone in the later checks.
    run("var box = {type: 'view', _style: Object.assign({position: 'absolute', left: 100, top: 100, width: 200, "
        "height: 200, backgroundColor: '#ff0000'}, " + style + "), children: " + children + "};"
        "ui.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: [box]});");
  }
  // Looks up the store node by the id the script put in box._id and returns its platform view, for
  // checks on view state that pixels cannot show.
  pv::View& boxView() { return CreatorUIStore::getNode(static_cast<std::uint64_t>(number("box._id")))->view(); }
};

TEST_F(ApplierRenderTest, BackgroundColour) {
  box("{}");
  const pv::Image image = render();
  // The box spans 100..300 on both axes, so (200, 200) is its centre and (50, 50) is white screen
  // outside it.
  EXPECT_TRUE(pixelNear(image, 200, 200, 255, 0, 0));
  EXPECT_TRUE(pixelNear(image, 50, 50, 255, 255, 255));
  run("ui.updateStyle(box._id, 'backgroundColor', 'rgb(0, 128, 0)');");
  EXPECT_TRUE(pixelNear(render(), 200, 200, 0, 128, 0));
}

TEST_F(ApplierRenderTest, UniformAndPerEdgeBorders) {
  box("{borderWidth: 10, borderColor: '#0000ff'}");
  pv::Image image = render();
  // A 10-wide border covers x 100..110 on the left and y 290..300 at the bottom, so samples at 105
  // and 295 fall on it; the centre keeps the background.
  EXPECT_TRUE(pixelNear(image, 105, 200, 0, 0, 255));
  EXPECT_TRUE(pixelNear(image, 200, 295, 0, 0, 255));
  EXPECT_TRUE(pixelNear(image, 200, 200, 255, 0, 0));

  box("{borderTopWidth: 20, borderTopColor: '#00ff00'}");
  image = render();
  // The 20-wide top border spans y 100..120. The rebuilt box has no other border, so the bottom at
  // 290 and the left at 105 show red.
  EXPECT_TRUE(pixelNear(image, 200, 110, 0, 255, 0));
  EXPECT_TRUE(pixelNear(image, 200, 290, 255, 0, 0)) << "only the top edge";
  EXPECT_TRUE(pixelNear(image, 105, 200, 255, 0, 0));
}

TEST_F(ApplierRenderTest, CornerRadii) {
  box("{borderRadius: 50}");
  pv::Image image = render();
  // (103, 103) lies 3 px in from the corner, outside a 50-radius arc, so the white screen shows
  // there.
  EXPECT_TRUE(pixelNear(image, 103, 103, 255, 255, 255)) << "rounded corner";
  EXPECT_TRUE(pixelNear(image, 200, 200, 255, 0, 0));

  box("{borderBottomRightRadius: 60}");
  image = render();
  EXPECT_TRUE(pixelNear(image, 297, 297, 255, 255, 255));
  EXPECT_TRUE(pixelNear(image, 103, 103, 255, 0, 0)) << "other corners stay square";
  ASSERT_TRUE(cornerRadiusState(boxView()));
  EXPECT_EQ(cornerRadiusState(boxView())->radii[3], 60) << "bottom-right is slot 3";
  run("ui.updateStyle(box._id, 'borderBottomLeftRadius', 30);");
  EXPECT_EQ(cornerRadiusState(boxView())->radii[2], 30) << "bottom-left is slot 2";
  // A negative borderRadius leaves all four slots at 0, including the 60 and 30 set just before.
  run("ui.updateStyle(box._id, 'borderRadius', -4);");
  for (double radius : cornerRadiusState(boxView())->radii) EXPECT_EQ(radius, 0);
}

TEST_F(ApplierRenderTest, Opacity) {
  box("{opacity: 0.5}");
  // Red at half opacity over white gives green and blue near 128, checked within a tolerance of 3.
  EXPECT_TRUE(pixelNear(render(), 200, 200, 255, 128, 128, 3));
}

TEST_F(ApplierRenderTest, TransformMovesTheViewAndSurvivesNewFrames) {
  box("{transform: 'translateX(200px)'}");
  pv::Image image = render();
  // translateX(200px) moves the box to x 300..500, so 150 shows white and 450 shows red.
  EXPECT_TRUE(pixelNear(image, 150, 200, 255, 255, 255));
  EXPECT_TRUE(pixelNear(image, 450, 200, 255, 0, 0));
  run("ui.updateStyle(box._id, 'width', 100);");
  // After the width change the transform must still apply: width 100 moved by 200 spans x
  // 300..400, so 350 is red and 450 white.
  EXPECT_EQ(boxView().frame(), pv::Rect(100, 100, 100, 200)) << "the frame is for the untransformed view";
  image = render();
  EXPECT_TRUE(pixelNear(image, 350, 200, 255, 0, 0));
  EXPECT_TRUE(pixelNear(image, 450, 200, 255, 255, 255));
}

TEST_F(ApplierRenderTest, OverflowHiddenWithARadiusClipsChildren) {
  const std::string child = "[{type: 'view', _style: {position: 'absolute', left: -50, top: -50, width: 300, "
                            "height: 300, backgroundColor: '#0000ff'}}]";
  box("{overflow: 'visible', borderRadius: 40}", child);
  // The child spans 50..350 on both axes, so at (60, 60) it reaches past the box's corner.
  EXPECT_TRUE(pixelNear(render(), 60, 60, 0, 0, 255)) << "visible: the child overflows";
  run("ui.updateStyle(box._id, 'overflow', 'hidden');");
  pv::Image image = render();
  EXPECT_TRUE(pixelNear(image, 60, 60, 255, 255, 255));
  // (102, 102) is inside the box's bounds but outside its 40-radius corner, so clipping to the
  // rounded shape leaves it white.
  EXPECT_TRUE(pixelNear(image, 102, 102, 255, 255, 255)) << "clipped to the rounded corner";
  EXPECT_TRUE(pixelNear(image, 200, 200, 0, 0, 255));
  run("ui.updateStyle(box._id, 'overflow', 'scroll');");
  // scroll also counts as overflow that is not visible.
  EXPECT_FALSE(overflowVisible(boxView()));
}

TEST_F(ApplierRenderTest, DisplayNoneHidesAndAnyOtherValueShows) {
  box("{display: 'none'}");
  EXPECT_TRUE(boxView().isHidden());
  EXPECT_TRUE(pixelNear(render(), 200, 200, 255, 255, 255));
  // Any display value other than none, here flex, makes the view shown again.
  run("ui.updateStyle(box._id, 'display', 'flex');");
  EXPECT_FALSE(boxView().isHidden());
  EXPECT_TRUE(pixelNear(render(), 200, 200, 255, 0, 0));
}

TEST_F(ApplierRenderTest, LinearGradientBackground) {
  box("{backgroundGradient: 'linear-gradient(90deg, #ff0000, #0000ff)'}");
  pv::Image image = render();
  // Only the two ends of the 90deg gradient are sampled, near the left and right borders. The
  // loose thresholds leave room for interpolation.
  const auto left = image.pixel(105, 200), right = image.pixel(295, 200);
  EXPECT_GT(left.r, 200);
  EXPECT_GT(right.b, 200);
  EXPECT_LT(right.r, 60);
}

TEST_F(ApplierRenderTest, PropertiesForNodesTheirScreenDoesNotHoldAreDropped) {
  box("{}");
  const CUINodeRef node = handleFromValue(static_cast<std::uint64_t>(number("box._id")));
  // Applies the property straight to the box's node handle, bypassing the script's updateStyle.
  setStringExt(256, node, "backgroundColor", "#00ff00");
  EXPECT_TRUE(pixelNear(render(), 200, 200, 0, 255, 0));
  // A node of a screen id that has no screen, and one of screen 0 that its table does not hold.
  CUINodeRef stray = createNodeRoot(42);
  setStringExt(256, stray, "backgroundColor", "#00ff00");
  setStringExt(256, stray, "transform", "scale(2)");
  freeNode(stray);
  CUINodeRef unheld = createNodeRoot(0);
  setStringExt(256, unheld, "backgroundColor", "#0000ff");
  freeNode(unheld);
  // The box is still green, so neither the stray node's writes nor the unheld node's writes
  // changed what renders.
  EXPECT_TRUE(pixelNear(render(), 200, 200, 0, 255, 0));
}

}  // namespace
}  // namespace vantrel::testing
