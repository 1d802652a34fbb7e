/*
 * Checks how gradient specs become geometry and layers. linearGradientPoints turns an angle and
 * box size into unit start and end points, and radialGradientPoints turns a layer's shape, extent,
 * centre and radii into an end point beside the centre. setGradients, gradientLayers,
 * layoutGradient and removeGradient keep one gradient layer per spec on a view.
 * gradientSpecsFromRecords builds specs from raw CUIGradient records and drops the unusable ones.
 * A final render checks drawn pixels and compares the image with a stored fixture.
 */
#include "pixel_support.h"

#include "platform/view/png.h"
#include "ui/decorations/gradient_records.h"
#include "ui/decorations/view_decorations.h"

using namespace platform::view;
using namespace vantrel;
using viewtest::matchesFixture;
using viewtest::pixelNear;

namespace {

// Both coordinates must match within 1e-9, and each failure carries the case name so a failing row
// in a table can be found.
void expectPoint(Point p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// Results are unit points in the box, with y growing downwards. 90 runs left to right at mid
// height, 0 runs bottom to top, and 180 runs top to bottom. A zero-width box and a NaN angle both
// fall back to the 0-degree line.
TEST(GradientGeometry, LinearEndPoints) {
  struct Case {
    const char* what;
    double angle, w, h;
    Point start, end;
  };
  // On a square, 45 degrees joins the bottom-left corner (0, 1) to the top-right corner (1, 0).
  const Case cases[] = {
      {"90 degrees", 90, 200, 100, {0, 0.5}, {1, 0.5}},
      {"0 degrees", 0, 200, 100, {0.5, 1}, {0.5, 0}},
      {"180 degrees", 180, 200, 100, {0.5, 0}, {0.5, 1}},
      {"45 degrees on a square", 45, 100, 100, {0, 1}, {1, 0}},
      {"empty box", 90, 0, 100, {0.5, 1}, {0.5, 0}},
      {"not a number", std::nan(""), 10, 10, {0.5, 1}, {0.5, 0}},
  };
  for (const Case& c : cases) {
    const GradientPoints p = linearGradientPoints(c.angle, c.w, c.h);
    expectPoint(p.start, c.start.x, c.start.y, c.what);
    expectPoint(p.end, c.end.x, c.end.y, c.what);
  }
}

// Going by the case names, shape 1 is a circle and 0 an ellipse. Extent 1 is closest-side, 3
// farthest-side, 2 closest-corner and 0 farthest-corner, and 9 is treated like 0. The end point is
// the centre plus the radius divided by the box side on each axis. Example: a centred closest-side
// circle has a 50-point radius, so the end is (0.5 + 50/200, 0.5 + 50/100) = (0.75, 1.0).
// Farthest-side uses 100 points: (1.0, 1.5). The off-centre ellipse at cx 0.25 reaches 150 points
// across, giving 0.25 + 150/200 = 1.0.
TEST(GradientGeometry, RadialExtents) {
  struct Case {
    const char* what;
    std::uint32_t shape, extent;
    double cx, cy;
    Point end;
  };
  // A 200 × 100 box.
  const Case cases[] = {
      {"circle closest-side", 1, 1, 0.5, 0.5, {0.75, 1.0}},
      {"ellipse closest-side", 0, 1, 0.5, 0.5, {1.0, 1.0}},
      {"circle farthest-side", 1, 3, 0.5, 0.5, {1.0, 1.5}},
      {"ellipse farthest-side off centre", 0, 3, 0.25, 0.5, {1.0, 1.0}},
      {"circle closest-corner", 1, 2, 0.5, 0.5, {0.5 + std::hypot(100, 50) / 200, 0.5 + std::hypot(100, 50) / 100}},
      {"ellipse farthest-corner", 0, 0, 0.5, 0.5, {0.5 + std::sqrt(2) / 2, 0.5 + std::sqrt(2) / 2}},
      {"unknown extent is farthest-corner", 1, 9, 0.5, 0.5,
       {0.5 + std::hypot(100, 50) / 200, 0.5 + std::hypot(100, 50) / 100}},
  };
  // The start point is always the centre itself. Only the end point depends on shape and extent.
  for (const Case& c : cases) {
    CuiGradientLayer layer;
    layer.cuiShape = c.shape;
    layer.cuiExtent = c.extent;
    layer.cuiCx = c.cx;
    layer.cuiCy = c.cy;
    const GradientPoints p = radialGradientPoints(layer, 200, 100);
    expectPoint(p.start, c.cx, c.cy, c.what);
    expectPoint(p.end, c.end.x, c.end.y, c.what);
  }
  // Extent 4 takes the radii as given. cuiRUnitX = 1 makes rx a fraction of the width: 0.25 × 200
  // = 50 points, so x = 0.5 + 50/200 = 0.75. ry keeps points: y = 0.5 + 20/100 = 0.7.
  CuiGradientLayer explicitRadii;
  explicitRadii.cuiExtent = 4;
  explicitRadii.cuiRx = 0.25;  // a quarter of the width
  explicitRadii.cuiRUnitX = 1;
  explicitRadii.cuiRy = 20;  // points
  const GradientPoints p = radialGradientPoints(explicitRadii, 200, 100);
  expectPoint(p.end, 0.75, 0.7, "explicit radii");
  // Even with a 0 × 0 box, the end point comes out as the finite (1, 1).
  CuiGradientLayer defaults;  // every key missing
  expectPoint(radialGradientPoints(defaults, 0, 0).end, 1.0, 1.0, "empty box");
}

// Builds a two-stop spec running from `from` at 0 to `to` at 1. isRadial keeps its default, so the
// spec draws linear unless the caller switches it.
CuiGradientSpec linear(double angle, Color from, Color to) {
  CuiGradientSpec spec;
  spec.angle = angle;
  spec.colors = {from, to};
  spec.locations = {0, 1};
  return spec;
}

// The first spec gets zPosition -1 and the second -2, so earlier specs draw above later ones.
// Every layer fills the view's bounds.
TEST(Gradients, LayersAreReusedStackedAndRemoved) {
  auto view = View::make(Rect(0, 0, 200, 100));
  auto child = View::make(Rect(0, 0, 10, 10));
  view->addSubview(child);
  CuiGradientSpec radial = linear(0, Color::black(), Color::white());
  radial.isRadial = true;
  radial.shape = 1;
  radial.extent = 1;
  setGradients(*view, {linear(90, Color::black(), Color::white()), radial});
  const auto layers = gradientLayers(*view);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->zPosition(), -1);
  EXPECT_EQ(layers[1]->zPosition(), -2);
  EXPECT_EQ(layers[0]->frame(), Rect(0, 0, 200, 100));
  EXPECT_EQ(layers[1]->type(), GradientLayer::Type::Radial);
  // The closest-side circle in a 200 × 100 view gives the same 0.75 as in RadialExtents.
  EXPECT_NEAR(layers[1]->endPoint().x, 0.75, 1e-9);
  // The child's layer stays last among the sublayers, so the gradient layers are inserted beneath
  // the subviews.
  EXPECT_EQ(view->layer().sublayers().back().get(), &child->layer()) << "gradients go below the subviews";

  // With fewer specs, the existing first layer object is reused (same pointer) and retyped as
  // needed. The surplus layer is detached.
  setGradients(*view, {linear(0, Color::black(), Color::white())});
  ASSERT_EQ(gradientLayers(*view).size(), 1u);
  EXPECT_EQ(gradientLayers(*view)[0], layers[0]);
  EXPECT_EQ(layers[1]->superlayer(), nullptr);
  EXPECT_EQ(gradientLayers(*view)[0]->type(), GradientLayer::Type::Axial);

  // A frame change does not resize the gradients by itself. After layoutGradient, each layer
  // copies the view's new bounds and corner radius.
  view->layer().setCornerRadius(9);
  view->setFrame({0, 0, 50, 40});
  layoutGradient(*view);
  EXPECT_EQ(gradientLayers(*view)[0]->frame(), Rect(0, 0, 50, 40));
  EXPECT_EQ(gradientLayers(*view)[0]->cornerRadius(), 9);

  // An empty list removes every gradient layer. removeGradient on a view that has none does
  // nothing.
  setGradients(*view, {});
  EXPECT_TRUE(gradientLayers(*view).empty());
  EXPECT_EQ(layers[0]->superlayer(), nullptr);
  removeGradient(*View::make());  // nothing to remove
}

TEST(Gradients, RecordsBecomeSpecs) {
  const CUIGradientStop stops[] = {{0xFF000080, 0.0f}, {0x0000FFFF, 1.0f}};
  CUIGradient records[3] = {};
  records[0].kind = 0;
  records[0].angle = 90;
  records[0].stopCount = 2;
  records[0].stops = stops;
  records[1].kind = 1;  // one stop only: dropped
  records[1].stopCount = 1;
  records[1].stops = stops;
  records[2].kind = 1;
  records[2].stopCount = 2;
  records[2].stops = nullptr;  // no stops: dropped
  // Only record 0 survives. Records with fewer than two stops or with null stops are skipped.
  const auto specs = gradientSpecsFromRecords(records, 3);
  ASSERT_EQ(specs.size(), 1u);
  EXPECT_FALSE(specs[0].isRadial);
  EXPECT_EQ(specs[0].angle, 90);
  EXPECT_EQ(specs[0].colors[0], Color::rgba(1, 0, 0, 128 / 255.0));
  EXPECT_EQ(specs[0].locations, (std::vector<double>{0, 1}));
  // A null array gives an empty list whatever the count.
  EXPECT_TRUE(gradientSpecsFromRecords(nullptr, 4).empty());
}

TEST(Gradients, DrawnAnglesAndRadialExtents) {
  auto root = View::make(Rect(0, 0, 200, 100));
  root->layer().setBackgroundColor(Color::white());
  auto across = View::make(Rect(0, 0, 100, 50));
  setGradients(*across, {linear(90, Color::rgba(1, 0, 0), Color::rgba(0, 0, 1))});
  auto down = View::make(Rect(100, 0, 100, 50));
  setGradients(*down, {linear(180, Color::rgba(1, 0, 0), Color::rgba(0, 0, 1))});
  // A 200 × 50 strip whose closest-side circle has a 25-point radius, centred at (100, 75) in the
  // root.
  auto spot = View::make(Rect(0, 50, 200, 50));
  CuiGradientSpec radial;
  radial.isRadial = true;
  radial.shape = 1;
  radial.extent = 1;  // closest-side: radius 25
  radial.colors = {Color::black(), Color::white()};
  radial.locations = {0, 1};
  setGradients(*spot, {radial});
  root->addSubview(across);
  root->addSubview(down);
  root->addSubview(spot);
  const Image img = renderView(*root, {200, 100});
  EXPECT_TRUE(pixelNear(img, 1, 25, 250, 0, 5, 255, 6));     // 90°: left to right
  EXPECT_TRUE(pixelNear(img, 98, 25, 5, 0, 250, 255, 6));
  EXPECT_TRUE(pixelNear(img, 150, 1, 250, 0, 5, 255, 8));    // 180°: top to bottom
  EXPECT_TRUE(pixelNear(img, 150, 48, 5, 0, 250, 255, 8));
  EXPECT_TRUE(pixelNear(img, 100, 75, 0, 0, 0, 255, 12));    // radial centre
  // This point is 12 points from the centre, 12/25 = 0.48 of the way from black to white, or about
  // 122 per channel, which is within 14 of 128.
  EXPECT_TRUE(pixelNear(img, 112, 75, 128, 128, 128, 255, 14));
  // At 30 points out, the point is past the 25-point radius, so the last stop's white is held.
  EXPECT_TRUE(pixelNear(img, 130, 75, 255, 255, 255, 255, 2));  // past the radius
  // matchesFixture compares the whole render with the stored "gradients" image.
  EXPECT_TRUE(matchesFixture(img, "gradients"));
}

}  // namespace
