/*
 * Tests the compositor by building view and layer trees, rendering them to images and checking
 * chosen pixels against expected RGB values. pixelNear takes an optional alpha and tolerance.
 * colored() and render() are small builders, and solidImage() paints a Cairo surface used as layer
 * contents. The tests cover painting order, borders, rounded clipping, group opacity, transforms,
 * z order and bounds origin, contents gravity, gradients and scale. They also cover bad geometry,
 * partial redraw checked against a fresh full composition, and a stored reference image. The last
 * test checks layerShowsNothing over many arrangements of covers.
 */
#include "pixel_support.h"

#include "platform/view/compositor.h"
#include "platform/view/gradient_layer.h"
#include "platform/view/label.h"
#include "platform/view/view.h"

#include <cairo.h>

#include <functional>
#include <numbers>

using namespace platform::view;
using viewtest::matchesFixture;
using viewtest::pixelNear;

namespace {

// Returns a view with its layer's background set; the caller adds it to a tree.
std::shared_ptr<View> colored(Rect frame, Color color) {
  auto v = View::make(frame);
  v->layer().setBackgroundColor(color);
  return v;
}

// The default size matches the 100 by 60 root used by most tests.
Image render(View& root, Size size = {100, 60}) { return renderView(root, size); }

TEST(Compositor, BackgroundsInSubviewOrder) {
  auto root = colored({0, 0, 100, 60}, Color::rgba(0, 0, 1));
  root->addSubview(colored({10, 10, 30, 20}, Color::rgba(1, 0, 0)));
  root->addSubview(colored({30, 20, 30, 20}, Color::rgba(0, 1, 0)));
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 5, 5, 0, 0, 255));
  EXPECT_TRUE(pixelNear(img, 15, 15, 255, 0, 0));
  // Red spans 10 to 40 across and green spans 30 to 60, so both cover (35, 25); green, added
  // later, paints over red.
  EXPECT_TRUE(pixelNear(img, 35, 25, 0, 255, 0));  // the later subview on top
  EXPECT_TRUE(pixelNear(img, 55, 35, 0, 255, 0));
}

TEST(Compositor, UniformBorderLiesInsideTheBoundsAboveSublayers) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto framed = colored({10, 10, 40, 40}, Color::rgba(1, 1, 0));
  // The 4-point border lies inside the frame, from 10 to 14 and from 46 to 50 across, so pixels 11
  // and 48 are green and pixel 9 is outside.
  framed->layer().setBorderWidth(4);
  framed->layer().setBorderColor(Color::rgba(0, 0.5, 0));
  // The red subview covers the whole layer, yet the border still shows, so the border is drawn
  // above sublayers.
  framed->addSubview(colored({0, 0, 40, 40}, Color::rgba(1, 0, 0)));  // covers the background only
  root->addSubview(framed);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 11, 30, 0, 128, 0));
  EXPECT_TRUE(pixelNear(img, 48, 30, 0, 128, 0));
  EXPECT_TRUE(pixelNear(img, 30, 30, 255, 0, 0));
  EXPECT_TRUE(pixelNear(img, 9, 30, 255, 255, 255));
}

TEST(Compositor, RoundedClippingFollowsMaskedCorners) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto clip = View::make(Rect(0, 0, 40, 40));
  clip->layer().setCornerRadius(16);
  clip->layer().setMasksToBounds(true);
  // Only the top-left and bottom-right corners are rounded; the mask clips the red subview to that
  // shape.
  clip->layer().setMaskedCorners(kCornerTopLeft | kCornerBottomRight);
  clip->addSubview(colored({0, 0, 40, 40}, Color::rgba(1, 0, 0)));
  root->addSubview(clip);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 1, 1, 255, 255, 255));    // rounded top-left
  EXPECT_TRUE(pixelNear(img, 38, 38, 255, 255, 255));  // rounded bottom-right
  EXPECT_TRUE(pixelNear(img, 38, 1, 255, 0, 0));       // square top-right
  EXPECT_TRUE(pixelNear(img, 1, 38, 255, 0, 0));       // square bottom-left
  EXPECT_TRUE(pixelNear(img, 20, 20, 255, 0, 0));
}

// The rounded edge is antialiased once: a masking view's own background never shows as a fringe
// around content that covers it.
TEST(Compositor, RoundedClipLeavesNoFringeOfTheBackground) {
  auto root = colored({0, 0, 40, 40}, Color::white());
  // A blue masking background sits under a red subview. Any blue at the rounded edge would raise b
  // above g.
  auto clip = colored({0, 0, 40, 40}, Color::rgba(0, 0, 1));
  clip->layer().setCornerRadius(15);
  clip->layer().setMasksToBounds(true);
  clip->addSubview(colored({0, 0, 40, 40}, Color::rgba(1, 0, 0)));
  root->addSubview(clip);
  const Image img = renderView(*root, {40, 40});
  int edgePixels = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const auto p = img.pixel(x, y);
      // Red over white keeps blue and green equal, so blue above green by more than 1 means the
      // background leaked through.
      EXPECT_LE(p.b, p.g + 1) << "blue fringe at " << x << "," << y;  // red over white only
      // Pixels with partial green lie on the antialiased edge.
      if (p.g > 5 && p.g < 250) ++edgePixels;
    }
  EXPECT_GT(edgePixels, 5) << "the corner is antialiased";
}

TEST(Compositor, OversizedRadiusIsClampedWhenDrawn) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto pill = colored({10, 10, 40, 20}, Color::black());
  // Pixel (10, 10) is cut away while the middles of both ends and of the top edge stay black. A
  // radius of 100 on a 40 by 20 rect could not give that unless it is reduced when drawn.
  pill->layer().setCornerRadius(100);  // set before the size was known
  root->addSubview(pill);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 10, 10, 255, 255, 255));  // corner cut away
  EXPECT_TRUE(pixelNear(img, 11, 20, 0, 0, 0));        // the round end is whole
  EXPECT_TRUE(pixelNear(img, 30, 11, 0, 0, 0));
  EXPECT_TRUE(pixelNear(img, 48, 20, 0, 0, 0));
}

TEST(Compositor, OpacityAppliesToTheWholeSubtreeAsOneGroup) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto group = View::make(Rect(0, 0, 100, 60));
  // The children are blended as one group. Each covered point gets 0.5 black over white, 128, even
  // where the squares overlap; blending each child alone would darken the overlap.
  group->layer().setOpacity(0.5);
  group->addSubview(colored({10, 10, 30, 30}, Color::black()));
  group->addSubview(colored({20, 20, 30, 30}, Color::black()));  // overlaps the first
  root->addSubview(group);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 15, 15, 128, 128, 128, 255, 2));
  EXPECT_TRUE(pixelNear(img, 25, 25, 128, 128, 128, 255, 2));  // not darker where they overlap
  EXPECT_TRUE(pixelNear(img, 80, 50, 255, 255, 255));
  group->layer().setOpacity(0);
  EXPECT_TRUE(pixelNear(render(*root), 25, 25, 255, 255, 255));
}

TEST(Compositor, TransformTurnsAboutTheCentre) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  // Rotated a quarter turn about (50, 30), the bar spans 40 to 60 across and 10 to 50 down, so
  // (50, 13) turns red and (35, 30) white.
  auto bar = colored({30, 20, 40, 20}, Color::rgba(1, 0, 0));  // centre (50, 30)
  bar->layer().setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  root->addSubview(bar);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 50, 13, 255, 0, 0));     // now 20 wide and 40 tall about the centre
  EXPECT_TRUE(pixelNear(img, 35, 30, 255, 255, 255));
  // Scaled by half about the centre the bar spans 40 to 60 across, leaving (35, 30) white.
  bar->layer().setTransform(AffineTransform::scale(0.5, 0.5));
  const Image scaled = render(*root);
  EXPECT_TRUE(pixelNear(scaled, 50, 30, 255, 0, 0));
  EXPECT_TRUE(pixelNear(scaled, 35, 30, 255, 255, 255));
}

TEST(Compositor, ZPositionOrdersSublayersAndBoundsOriginScrolls) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto top = Layer::make();
  top->setFrame({0, 0, 20, 20});
  top->setBackgroundColor(Color::rgba(0, 0, 1));
  // Top is added first but its z position of 1 paints it above under.
  top->setZPosition(1);
  auto under = Layer::make();
  under->setFrame({0, 0, 20, 20});
  under->setBackgroundColor(Color::rgba(1, 0, 0));
  root->layer().addSublayer(top);
  root->layer().addSublayer(under);
  EXPECT_TRUE(pixelNear(render(*root), 10, 10, 0, 0, 255));
  // With bounds origin -30, sublayers at 0 to 20 draw at 30 to 50.
  root->setBoundsOrigin({-30, 0});  // content shifts right by 30
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 40, 10, 0, 0, 255));
  EXPECT_TRUE(pixelNear(img, 10, 10, 255, 255, 255));
}

Image solidImage(int w, int h, Color c) {
  Image img = Image::create(w, h);
  cairo_t* cr = cairo_create(img.surface());
  // cairo_paint fills the whole surface with this colour; the context is destroyed before the
  // image is returned.
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  cairo_paint(cr);
  cairo_destroy(cr);
  return img;
}

TEST(Compositor, ContentsImageFollowsGravity) {
  struct Case {
    ContentsGravity gravity;
    Point inside, outside;
  };
  // A 10 by 10 black image in a 40 by 40 layer: Center puts it at 15 to 25, TopLeft at 0 to 10,
  // BottomRight at 30 to 40, and Resize fills the layer.
  const Case cases[] = {
      {ContentsGravity::Center, {20, 20}, {5, 5}},
      {ContentsGravity::TopLeft, {2, 2}, {20, 20}},
      {ContentsGravity::BottomRight, {38, 38}, {5, 5}},
      {ContentsGravity::Resize, {1, 38}, {50, 50}},
      {ContentsGravity::ResizeAspect, {20, 3}, {20, 38}},  // 20×10 image in 40×40: a 40×20 band
      {ContentsGravity::ResizeAspectDown, {20, 20}, {5, 5}},  // a smaller image is never enlarged
  };
  for (const auto& c : cases) {
    auto root = colored({0, 0, 60, 60}, Color::white());
    auto pic = View::make(Rect(0, 0, 40, 40));
    // Only ResizeAspect gets the 20 by 10 image, scaled by 2 to 40 by 20 and centred from 10 to 30
    // down.
    pic->layer().setContents(c.gravity == ContentsGravity::ResizeAspect ? solidImage(20, 10, Color::black())
                                                                          : solidImage(10, 10, Color::black()));
    pic->layer().setContentsGravity(c.gravity);
    root->addSubview(pic);
    const Image img = renderView(*root, {60, 60});
    // The ResizeAspect case's inside and outside points are not used; this branch checks (20, 20)
    // and (20, 3) instead.
    if (c.gravity == ContentsGravity::ResizeAspect) {
      EXPECT_TRUE(pixelNear(img, 20, 20, 0, 0, 0));
      EXPECT_TRUE(pixelNear(img, 20, 3, 255, 255, 255));
      continue;
    }
    EXPECT_TRUE(pixelNear(img, int(c.inside.x), int(c.inside.y), 0, 0, 0)) << int(c.gravity);
    EXPECT_TRUE(pixelNear(img, int(c.outside.x), int(c.outside.y), 255, 255, 255)) << int(c.gravity);
  }
}

TEST(Compositor, ProportionallyDownShrinksALargerImageToFitCentred) {
  const struct {
    Size image;
    Rect expected;
  } cases[] = {
      {{80, 20}, {0, 15, 40, 10}},   // wider: fitted to the width
      {{10, 100}, {18, 0, 4, 40}},   // taller: fitted to the height
      {{30, 10}, {5, 15, 30, 10}},   // smaller: kept at its size
      {{40, 40}, {0, 0, 40, 40}},
  };
  for (const auto& c : cases) {
    const Rect got = contentsRect(ContentsGravity::ResizeAspectDown, c.image, Rect(0, 0, 40, 40));
    EXPECT_EQ(got, c.expected) << c.image.width << " x " << c.image.height;
  }
  auto root = colored({0, 0, 60, 60}, Color::white());
  auto pic = View::make(Rect(0, 0, 40, 40));
  pic->layer().setContents(solidImage(80, 20, Color::black()));
  pic->layer().setContentsGravity(ContentsGravity::ResizeAspectDown);
  root->addSubview(pic);
  // The rendered 80 by 20 image fills y 15 to 25, so pixels 10 and 30 are white.
  const Image img = renderView(*root, {60, 60});
  EXPECT_TRUE(pixelNear(img, 20, 20, 0, 0, 0));
  EXPECT_TRUE(pixelNear(img, 20, 10, 255, 255, 255));
  EXPECT_TRUE(pixelNear(img, 20, 30, 255, 255, 255));
}

TEST(Compositor, GradientLayersAxialAndRadial) {
  auto root = colored({0, 0, 100, 60}, Color::white());
  auto axial = GradientLayer::make();
  axial->setFrame({0, 0, 100, 20});
  axial->setColors({Color::rgba(1, 0, 0), Color::rgba(0, 0, 1)});
  // Start and end points are fractions of the layer; here they run left to right across the
  // middle, so x 50 is half red, half blue.
  axial->setPoints({0, 0.5}, {1, 0.5});
  root->layer().addSublayer(axial);
  auto radial = GradientLayer::make();
  radial->setFrame({0, 20, 100, 40});
  radial->setType(GradientLayer::Type::Radial);
  radial->setColors({Color::black(), Color::white()});
  radial->setLocations({0, 1});
  // The radial centre is (50, 20) in the layer, (50, 40) in the root. The end point sets radii of
  // 25 across and 20 down.
  radial->setPoints({0.5, 0.5}, {0.75, 1.0});  // radii 25 across, 20 down
  root->layer().addSublayer(radial);
  const Image img = render(*root);
  EXPECT_TRUE(pixelNear(img, 0, 10, 253, 0, 2, 255, 4));
  EXPECT_TRUE(pixelNear(img, 99, 10, 2, 0, 253, 255, 4));
  EXPECT_TRUE(pixelNear(img, 50, 10, 128, 0, 128, 255, 4));
  EXPECT_TRUE(pixelNear(img, 50, 40, 0, 0, 0, 255, 8));           // centre
  EXPECT_TRUE(pixelNear(img, 62, 40, 122, 122, 122, 255, 12));    // halfway along x (12.5 of 25)
  EXPECT_TRUE(pixelNear(img, 50, 50, 128, 128, 128, 255, 12));    // halfway along y (10 of 20)
  // x 80 is 30 points from the centre, past the 25-point radius, so it is plain white.
  EXPECT_TRUE(pixelNear(img, 80, 40, 255, 255, 255, 255, 2));     // beyond the x radius
}

// A frame redrawn in part must equal the same frame drawn whole.
TEST(Compositor, PartialRedrawMatchesAFullRedraw) {
  // Twelve rounded, bordered cells in a 4 by 3 grid, plus a text label, give varied content to
  // redraw in part.
  auto root = colored({0, 0, 120, 80}, Color::white());
  std::vector<std::shared_ptr<View>> cells;
  for (int i = 0; i < 12; ++i) {
    auto cell = colored({double(i % 4) * 30 + 2, double(i / 4) * 26 + 2, 26, 22},
                        Color::rgba(i / 12.0, 0.3, 1 - i / 12.0));
    cell->layer().setCornerRadius(6);
    cell->layer().setBorderWidth(1);
    root->addSubview(cell);
    cells.push_back(cell);
  }
  auto caption = View::make<Label>("abc");
  TextStyle style;
  style.family = "DejaVu Sans";
  style.size = 10;
  caption->setTextStyle(style);
  caption->setFrame({60, 60, 50, 16});
  root->addSubview(caption);
  root->setFrame({0, 0, 120, 80});
  Compositor compositor;
  compositor.compose(root->layer(), {120, 80});
  // The first composition of a compositor redraws everything; an unchanged second one has no
  // damage.
  EXPECT_TRUE(compositor.lastStats().fullRedraw);
  compositor.compose(root->layer(), {120, 80});
  EXPECT_TRUE(compositor.lastStats().damage.isEmpty()) << "nothing changed";

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"colour", [&] { cells[5]->layer().setBackgroundColor(Color::black()); }},
      {"move", [&] { cells[0]->setFrame({50, 40, 26, 22}); }},
      {"hide", [&] { cells[7]->setHidden(true); }},
      {"remove", [&] { cells[9]->removeFromSuperview(); }},
      {"add", [&] { root->addSubview(colored({5, 5, 10, 10}, Color::rgba(0, 1, 0))); }},
      {"turn", [&] { cells[3]->layer().setTransform(AffineTransform::rotation(0.4)); }},
      {"fade", [&] { cells[4]->layer().setOpacity(0.3); }},
      {"text", [&] { caption->setText("xyz!"); }},
      {"scroll", [&] { cells[2]->setBoundsOrigin({3, 3}); }},
  };
  // The changes accumulate, since none is undone; each step composes in part and then compares
  // against a fresh compositor's full composition.
  for (const Step& step : steps) {
    step.change();
    // copy() takes a snapshot of the partial result before the comparison.
    const Image partial = compositor.compose(root->layer(), {120, 80}).copy();
    EXPECT_FALSE(compositor.lastStats().fullRedraw) << step.what;
    // The damaged area must be smaller than the whole 120 by 80 frame.
    EXPECT_LT(compositor.lastStats().damage.width * compositor.lastStats().damage.height, 120.0 * 80) << step.what;
    Compositor fresh;
    const Image& full = fresh.compose(root->layer(), {120, 80});
    int differing = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x)
        if (!(partial.pixel(x, y) == full.pixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << step.what;
  }
}

TEST(Compositor, ScaleDrawsMorePixelsPerPoint) {
  auto root = colored({0, 0, 20, 10}, Color::white());
  root->addSubview(colored({10, 0, 10, 10}, Color::black()));
  // At scale 2 the image is 40 by 20, and the edge at x 10 points falls at pixel 20.
  const Image img = renderView(*root, {20, 10}, 2.0);
  EXPECT_EQ(img.width(), 40);
  EXPECT_EQ(img.height(), 20);
  EXPECT_TRUE(pixelNear(img, 19, 10, 255, 255, 255));
  EXPECT_TRUE(pixelNear(img, 21, 10, 0, 0, 0));
}

TEST(Compositor, BadGeometryDrawsNothingAndDoesNotCrash) {
  auto root = colored({0, 0, 20, 10}, Color::white());
  // NaN origin, huge width, negative height and a zero-scale transform; the next view has
  // overflowing frame, radius and border.
  auto bad = colored({std::nan(""), 0, 1e300, -5}, Color::black());
  bad->layer().setTransform(AffineTransform::scale(0, 0));
  root->addSubview(bad);
  auto huge = colored({-1e300, 1e300, 1e300, 1e300}, Color::black());
  huge->layer().setCornerRadius(1e308);
  huge->layer().setBorderWidth(1e308);
  root->addSubview(huge);
  // Neither bad view paints over the white root.
  EXPECT_TRUE(pixelNear(renderView(*root, {20, 10}), 5, 5, 255, 255, 255));
  // An oversized or empty output size gives a null image.
  EXPECT_TRUE(renderView(*root, {1e12, 1e12}).isNull());
  EXPECT_TRUE(renderView(*root, {0, 0}).isNull());
}

TEST(Compositor, DecoratedSceneMatchesItsReference) {
  auto root = colored({0, 0, 120, 80}, Color::rgba8(0x20, 0x20, 0x28));
  auto card = colored({10, 10, 70, 50}, Color::rgba8(0xf0, 0xf0, 0xf0));
  card->layer().setCornerRadius(10);
  card->layer().setMasksToBounds(true);
  card->layer().setBorderWidth(2);
  card->layer().setBorderColor(Color::rgba8(0x30, 0x80, 0xff));
  auto stripe = GradientLayer::make();
  stripe->setFrame({0, 0, 70, 16});
  stripe->setColors({Color::rgba8(0xff, 0x80, 0), Color::rgba8(0xff, 0, 0x80)});
  stripe->setPoints({0, 0.5}, {1, 0.5});
  card->layer().addSublayer(stripe);
  auto badge = colored({60, 40, 40, 24}, Color::rgba8(0x10, 0xa0, 0x40));
  badge->layer().setCornerRadius(12);
  badge->layer().setOpacity(0.8);
  badge->layer().setTransform(AffineTransform::rotation(-0.3));
  root->addSubview(card);
  root->addSubview(badge);
  // Compares against the stored reference named "decorated_scene": clipped rounded card, border,
  // gradient stripe and a rotated, translucent, rounded badge overlapping it.
  EXPECT_TRUE(matchesFixture(renderView(*root, {120, 80}), "decorated_scene"));
}

// What hides a target layer in a composition of its tree, and what lets some of it show.
TEST(Compositor, LayerShowsNothingWhenHiddenOrCoveredWhole) {
  // Each case arranges the tree around a 40 by 30 target at (20, 10) in a 100 by 60 root, then
  // states whether the target shows nothing.
  struct Case {
    const char* what;
    std::function<void(View& root, View& target)> arrange;
    bool showsNothing;
  };
  const Color opaque = Color::rgba(1, 1, 1);
  // Each cover is an opaque white view with the given frame.
  const auto cover = [opaque](Rect frame) { return colored(frame, opaque); };
  const Case cases[] = {
      {"alone", [](View&, View&) {}, false},
      {"hidden", [](View&, View& target) { target.setHidden(true); }, true},
      {"transparent", [](View&, View& target) { target.layer().setOpacity(0); }, true},
      {"an ancestor hidden", [](View& root, View&) { root.setHidden(true); }, true},
      {"no area", [](View&, View& target) { target.setFrame({20, 10, 0, 30}); }, true},
      {"clipped away", [](View& root, View& target) {
         root.layer().setMasksToBounds(true);
         // At x 150 the target lies wholly outside the root's 100-point bounds.
         target.setFrame({150, 10, 40, 30});
       }, true},
      {"an opaque view above", [&](View& root, View&) { root.addSubview(cover({0, 0, 100, 60})); }, true},
      {"one just covering its part that shows", [&](View& root, View& target) {
         root.layer().setMasksToBounds(true);
         // Clipped by the root, the target shows only from 50 to 100, and the cover fills exactly
         // that part.
         target.setFrame({50, 10, 80, 30});
         root.addSubview(cover({50, 10, 50, 30}));
       }, true},
      {"an opaque view above it, over part of it", [&](View& root, View&) { root.addSubview(cover({20, 10, 40, 29})); }, false},
      {"an opaque view below", [&](View& root, View&) { root.insertSubview(cover({0, 0, 100, 60}), 0); }, false},
      {"above in the tree, below by z position", [&](View& root, View&) {
         auto under = cover({0, 0, 100, 60});
         under->layer().setZPosition(-1);
         root.addSubview(under);
       }, false},
      {"below in the tree, above by z position", [&](View& root, View&) {
         auto over = cover({0, 0, 100, 60});
         over->layer().setZPosition(1);
         root.insertSubview(over, 0);
       }, true},
      {"its own opaque subview", [&](View&, View& target) { target.addSubview(cover({0, 0, 40, 30})); }, true},
      {"a cover moved away by its transform", [&](View& root, View&) {
         auto moved = cover({0, 0, 100, 60});
         moved->layer().setTransform(AffineTransform::translation(60, 0));
         // Moved 60 to the right, the cover starts at x 60 and leaves the whole target uncovered.
         root.addSubview(moved);
       }, false},
      {"a turned cover", [&](View& root, View&) {
         auto turned = cover({-100, -100, 300, 260});
         // This turned cover still spans the target, yet the expected result is false.
         turned->layer().setTransform(AffineTransform::rotation(0.1));
         root.addSubview(turned);
       }, false},
      {"a translucent cover", [&](View& root, View&) {
         auto faint = cover({0, 0, 100, 60});
         faint->layer().setOpacity(0.99);
         root.addSubview(faint);
       }, false},
      {"a cover inside a translucent parent", [&](View& root, View&) {
         auto parent = View::make(Rect(0, 0, 100, 60));
         parent->layer().setOpacity(0.5);
         parent->addSubview(cover({0, 0, 100, 60}));
         root.addSubview(parent);
       }, false},
      {"a cover clipped smaller by its parent", [&](View& root, View&) {
         auto parent = View::make(Rect(0, 0, 30, 60));
         parent->layer().setMasksToBounds(true);
         parent->addSubview(cover({0, 0, 100, 60}));
         root.addSubview(parent);
       }, false},
      {"a rounded cover", [&](View& root, View&) {
         auto rounded = cover({0, 0, 100, 60});
         rounded->layer().setCornerRadius(4);
         root.addSubview(rounded);
       }, false},
  };
  for (const Case& c : cases) {
    // A fresh tree per case keeps arrangements from stacking.
    auto root = View::make(Rect(0, 0, 100, 60));
    auto target = View::make(Rect(20, 10, 40, 30));
    root->addSubview(target);
    c.arrange(*root, *target);
    EXPECT_EQ(layerShowsNothing(target->layer()), c.showsNothing) << c.what;
  }
}

}  // namespace
