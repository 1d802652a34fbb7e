/*
 * Tests the border strips and corner radii that decorate a platform view. Setting a border width
 * or colour keeps a per-view record of widths, colours and one layer per edge. A strip layer
 * exists only while its edge has both a width and a colour; it is a sublayer of the view's layer
 * and is framed again from the view's size by layoutBorders. Corner radii keep their own record,
 * write the largest clamped radius and a mask of rounded corners to the layer, and turn clipping
 * on unless overflow is visible. The last test renders a small view tree and checks single pixels
 * and a stored image.
 */
#include "pixel_support.h"

#include "platform/view/png.h"
#include "ui/decorations/borders_and_radii.h"
#include "ui/decorations/view_decorations.h"

using namespace platform::view;
using namespace vantrel;
using viewtest::matchesFixture;
using viewtest::pixelNear;

namespace {

// One frame per edge slot in the record's order, an empty Rect for an edge with no layer; an empty
// vector when the view has no border record.
std::vector<Rect> stripFrames(const View& view) {
  std::vector<Rect> frames;
  if (const BorderState* s = borderState(view))
    for (const auto& layer : s->layers) frames.push_back(layer ? layer->frame() : Rect());
  return frames;
}

TEST(Borders, AStripNeedsBothWidthAndColour) {
  auto view = View::make(Rect(0, 0, 100, 50));
  EXPECT_EQ(borderState(*view), nullptr);
  layoutBorders(*view);  // no record: nothing
  // A width alone creates the record but no layer.
  setBorderWidth(*view, BorderEdge::Top, 2);
  EXPECT_EQ(borderState(*view)->layers[0], nullptr);
  setBorderColor(*view, BorderEdge::Top, Color::black());
  ASSERT_NE(borderState(*view)->layers[0], nullptr);
  EXPECT_EQ(borderState(*view)->layers[0]->frame(), Rect(0, 0, 100, 2));
  EXPECT_EQ(borderState(*view)->layers[0]->zPosition(), 1000);
  EXPECT_EQ(borderState(*view)->layers[0]->superlayer(), &view->layer());

  setBorderWidth(*view, BorderEdge::Top, -3);  // stored as 0: the strip goes
  EXPECT_EQ(borderState(*view)->widths[0], 0);
  EXPECT_EQ(borderState(*view)->layers[0], nullptr);
  setBorderWidth(*view, BorderEdge::Top, std::nan(""));
  EXPECT_EQ(borderState(*view)->widths[0], 0);
  setBorderWidth(*view, BorderEdge::Top, 2);
  setBorderColor(*view, BorderEdge::Top, std::nullopt);  // no colour: the strip goes
  EXPECT_EQ(borderState(*view)->layers[0], nullptr);
  // With the strip gone, no sublayer is left behind.
  EXPECT_EQ(view->layer().sublayers().size(), 0u);
}

TEST(Borders, StripsCoverTheEdgesAndFollowTheSize) {
  auto view = View::make(Rect(0, 0, 100, 50));
  const double widths[] = {1, 2, 3, 4};
  for (int e = 0; e < 4; ++e) {
    setBorderWidth(*view, BorderEdge(e), widths[e]);
    setBorderColor(*view, BorderEdge(e), Color::black());
  }
  // Edges 0 to 3 are top, right, bottom, left, and each strip runs the full length of its side:
  // the right one, 2 wide, starts at 100 - 2 = 98, the bottom one, 3 high, at 50 - 3 = 47.
  EXPECT_EQ(stripFrames(*view), (std::vector<Rect>{{0, 0, 100, 1}, {98, 0, 2, 50}, {0, 47, 100, 3}, {0, 0, 4, 50}}));
  view->setFrame({0, 0, 200, 80});
  layoutBorders(*view);  // node views do this after every frame change
  EXPECT_EQ(stripFrames(*view), (std::vector<Rect>{{0, 0, 200, 1}, {198, 0, 2, 80}, {0, 77, 200, 3}, {0, 0, 4, 80}}));
}

// What a view with these four radii and this size must show: the layer's cornerRadius and its
// maskedCorners bits.
struct RadiusCase {
  const char* what;
  std::array<double, 4> radii;  // TL, TR, BL, BR
  Size size;
  double radius;
  unsigned mask;
};

TEST(Radii, LargestRadiusClampedAndMaskOfRoundedCorners) {
  // Mask bits follow TL, TR, BL, BR as 1, 2, 4, 8: TL 10 and BR 4 give 1 | 8 with the larger
  // radius, 10; no radius gives all four, 15; 40 on 60 by 30 comes out as 15; a negative or NaN
  // radius counts as 0.
  const RadiusCase cases[] = {
      {"two corners", {10, 0, 0, 4}, {100, 100}, 10, 1 | 8},
      {"none", {0, 0, 0, 0}, {100, 100}, 0, 15},
      {"clamped", {40, 40, 40, 40}, {60, 30}, 15, 15},
      {"negative", {-5, 6, 0, 0}, {100, 100}, 6, 2},
      {"not a number", {std::nan(""), 0, 3, 0}, {100, 100}, 3, 4},
  };
  for (const RadiusCase& c : cases) {
    auto view = View::make(Rect(0, 0, c.size.width, c.size.height));
    for (int i = 0; i < 4; ++i) setCornerRadius(*view, i, c.radii[i]);
    EXPECT_EQ(view->layer().cornerRadius(), c.radius) << c.what;
    EXPECT_EQ(view->layer().maskedCorners(), c.mask) << c.what;
    for (double r : cornerRadiusState(*view)->radii) EXPECT_GE(r, 0) << c.what;
  }
  auto view = View::make(Rect(0, 0, 100, 100));
  applyCornerRadii(*view);  // no record: nothing
  EXPECT_EQ(cornerRadiusState(*view), nullptr);
  // Slot 7 is none of the four corners, so not even a record is made.
  setCornerRadius(*view, 7, 3);  // no such slot
  EXPECT_EQ(cornerRadiusState(*view), nullptr);
}

// A radius written before layout is clamped again once the view has its size, and again on
// every later size change.
TEST(Radii, ClampFollowsTheSize) {
  auto view = View::make();
  // Set before the view has a frame, 40 is written as it is; the stored 40 comes out as 15 at 60
  // by 30 and whole again at 200 by 100.
  setCornerRadius(*view, 40);
  EXPECT_EQ(view->layer().cornerRadius(), 40);
  view->setFrame({0, 0, 60, 30});
  EXPECT_EQ(view->layer().cornerRadius(), 15);
  view->setFrame({0, 0, 200, 100});
  EXPECT_EQ(view->layer().cornerRadius(), 40);
}

TEST(Radii, RadiusTurnsOverflowClippingOnUnlessOverflowIsVisible) {
  auto view = View::make(Rect(0, 0, 50, 50));
  setOverflowVisible(*view, false);
  EXPECT_FALSE(view->layer().masksToBounds()) << "no radius, no clipping";
  setCornerRadius(*view, 8);
  EXPECT_TRUE(view->layer().masksToBounds());
  setOverflowVisible(*view, true);
  EXPECT_FALSE(view->layer().masksToBounds());
}

TEST(BordersAndRadii, DrawnStripsAreClippedByTheRoundedShape) {
  auto root = View::make(Rect(0, 0, 100, 60));
  root->layer().setBackgroundColor(Color::white());
  auto card = View::make(Rect(10, 10, 60, 40));
  card->layer().setBackgroundColor(Color::rgba(1, 1, 0));
  setBorderWidth(*card, BorderEdge::Top, 6);
  setBorderColor(*card, BorderEdge::Top, Color::rgba(1, 0, 0));
  setBorderWidth(*card, BorderEdge::Left, 3);
  setBorderColor(*card, BorderEdge::Left, Color::rgba(0, 0, 1));
  setCornerRadius(*card, 0, 12);  // top-left only
  auto child = View::make(Rect(0, 0, 60, 40));  // covers the background, not the strips
  child->layer().setBackgroundColor(Color::rgba(0, 1, 0));
  child->layer().setOpacity(0.5);
  card->addSubview(child);
  root->addSubview(card);
  const Image img = renderView(*root, {100, 60});
  EXPECT_TRUE(pixelNear(img, 11, 11, 255, 255, 255));  // rounded away
  EXPECT_TRUE(pixelNear(img, 40, 12, 255, 0, 0));      // top strip
  EXPECT_TRUE(pixelNear(img, 68, 12, 255, 0, 0));      // square top-right
  EXPECT_TRUE(pixelNear(img, 11, 40, 0, 0, 255));      // left strip over the child
  // Half-opaque green over the yellow card: red about 128, green 255, blue 0.
  EXPECT_TRUE(pixelNear(img, 40, 30, 128, 255, 0, 255, 2));
  EXPECT_TRUE(matchesFixture(img, "borders_and_radii"));
}

}  // namespace
