// SVG fixtures and the records they must give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "decimal_comma_locale.h"
#include "svg_test_support.h"

namespace vectorine {
namespace {

using testing::colorOf;
using testing::expectColor;
using testing::expectPoint;
using testing::parseOrFail;
using testing::toUnitSpace;

// One parser fixture: a name, the SVG source, and a check run on the parse result.
struct Fixture {
  const char* name;
  const char* svg;
  std::function<void(const ParsedSVG&)> check;
};


// The table is a function-local static, built on first call. INSTANTIATE_TEST_SUITE_P calls
// fixtures().size() during static initialisation, when a table at namespace scope might not yet be
// built.
const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> table = {
      {"no svg element", "hello, not markup",
       [](const ParsedSVG& s) {
         // Text that is not markup still parses, to an empty record of size 0 × 0.
         EXPECT_EQ(s.size, (SVGSize{0, 0}));
         EXPECT_TRUE(s.shapes.empty());
       }},
      {"other root element", "<html><svg width='3' height='3'><rect width='1' height='1'/></svg></html>",
       [](const ParsedSVG& s) {
         // An svg element inside another root element is not read.
         EXPECT_EQ(s.size, (SVGSize{0, 0}));
         EXPECT_TRUE(s.shapes.empty());
       }},
      {"rectangle", "<svg width='100' height='50'><rect x='10' y='10' width='20' height='10' fill='#ff0000'/></svg>",
       [](const ParsedSVG& s) {
         EXPECT_EQ(s.size, (SVGSize{100, 50}));
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& shape = s.shapes[0];
         ASSERT_EQ(shape.subpaths.size(), 1u);
         // A rectangle is four curves, one per side, closed. curves[1] ends at (x + w, y + h) =
         // (30, 20).
         EXPECT_EQ(shape.subpaths[0].curves.size(), 4u);
         EXPECT_TRUE(shape.subpaths[0].isClosed);
         expectPoint(shape.subpaths[0].start, 10, 10);
         expectPoint(shape.subpaths[0].curves[1].end, 30, 20);
         expectColor(shape.fill, 1, 0, 0, 1);
         EXPECT_TRUE(isNone(shape.stroke));
         EXPECT_FALSE(shape.dash.has_value());
         // With none of these attributes set, the shape gets the defaults: winding fill, butt
         // caps, miter joins, miter limit 4 and stroke width 1.
         EXPECT_EQ(shape.fillRule, SVGFillRule::winding);
         EXPECT_EQ(shape.lineCap, SVGLineCap::butt);
         EXPECT_EQ(shape.lineJoin, SVGLineJoin::miter);
         EXPECT_FLOAT_EQ(shape.miterLimit, 4);
         EXPECT_FLOAT_EQ(shape.strokeWidth, 1);
       }},
      {"rounded rectangle", "<svg width='10' height='10'><rect width='10' height='6' rx='5'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& sp = s.shapes[0].subpaths[0];
         // Four sides and four corner curves give eight. rx 5 is half of width 10; ry follows it
         // but is clamped to 3, half of height 6. So the path starts at (5, 0), and the first
         // corner ends at (10, 3).
         EXPECT_EQ(sp.curves.size(), 8u);
         // rx clamps to half the width; ry follows rx and clamps to half the height.
         expectPoint(sp.start, 5, 0);
         expectPoint(sp.curves[1].end, 10, 3);
       }},
      {"viewBox scales to the size", "<svg width='48' height='48' viewBox='0 0 24 24'><rect width='24' height='24' stroke='black' stroke-width='2' stroke-dasharray='3 1'/></svg>",
       [](const ParsedSVG& s) {
         EXPECT_EQ(s.size, (SVGSize{48, 48}));
         ASSERT_EQ(s.shapes.size(), 1u);
         // The viewBox 0..24 maps onto 48 points, a scale of 2. The far corner is at (48, 48), the
         // stroke width 2 becomes 4, and the dash 3 1 becomes 6 2.
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 48, 48);
         EXPECT_FLOAT_EQ(s.shapes[0].strokeWidth, 4);
         ASSERT_TRUE(s.shapes[0].dash.has_value());
         EXPECT_EQ(s.shapes[0].dash->pattern, (std::vector<float>{6, 2}));
       }},
      {"viewBox alone gives the size", "<svg viewBox='0 0 24 12'/>",
       [](const ParsedSVG& s) { EXPECT_EQ(s.size, (SVGSize{24, 12})); }},
      {"width alone follows the viewBox aspect", "<svg width='48' viewBox='0 0 24 12'/>",
       [](const ParsedSVG& s) { EXPECT_EQ(s.size, (SVGSize{48, 24})); }},
      {"units", "<svg width='1in' height='72pt'/>",
       [](const ParsedSVG& s) { EXPECT_EQ(s.size, (SVGSize{96, 96})); }},
      {"meet centres the viewBox", "<svg width='100' height='50' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // Meet uses the smaller scale, min(100/10, 50/10) = 5. The 50 × 50 result is centred in
         // 100 × 50, so x runs from 25 to 75.
         expectPoint(s.shapes[0].subpaths[0].start, 25, 0);
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 75, 50);
       }},
      {"xMinYMin slice", "<svg width='100' height='50' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin slice'><rect width='10' height='10'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // Slice uses the larger scale, 10, anchored at the origin, so the square reaches (100,
         // 100) and spills below the 50-point height.
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 100, 100);
       }},
      {"none stretches", "<svg width='100' height='50' viewBox='0 0 10 10' preserveAspectRatio='none'><rect width='10' height='10'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // With none, x scales by 10 and y by 5 independently.
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 100, 50);
       }},
      {"no size, no viewBox: far edge of the drawing", "<svg><rect x='5' y='5' width='10' height='20'/></svg>",
       [](const ParsedSVG& s) { EXPECT_EQ(s.size, (SVGSize{15, 25})); }},
      {"half-circle arc is two cubics", "<svg width='20' height='20'><path d='M0 10 A10 10 0 0 1 20 10'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& sp = s.shapes[0].subpaths[0];
         ASSERT_EQ(sp.curves.size(), 2u);
         // Sweep 1 goes through the top (y down): the middle is (10, 0).
         expectPoint(sp.curves[0].end, 10, 0, 1e-9);
         expectPoint(sp.curves[1].end, 20, 10, 1e-9);
         EXPECT_FALSE(sp.isClosed);
       }},
      {"arc radii too small are scaled up", "<svg width='20' height='20'><path d='M0 0 a1 1 0 0 0 20 0'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& sp = s.shapes[0].subpaths[0];
         ASSERT_EQ(sp.curves.size(), 2u);
         // A radius of 1 cannot span the 20-point chord, so it is scaled up to 10. With sweep 0
         // and y pointing down, the arc passes below through (10, 10).
         expectPoint(sp.curves[0].end, 10, 10, 1e-9);
       }},
      {"arc flags without separators", "<svg width='20' height='20'><path d='M0 10a10 10 0 0020 0'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         expectPoint(s.shapes[0].subpaths[0].curves.back().end, 20, 10, 1e-9);
         // "0020" reads as large-arc 0, sweep 0, then the number 20. The relative end is (20, 10),
         // and the half circle passes through (10, 20).
         expectPoint(s.shapes[0].subpaths[0].curves[0].end, 10, 20, 1e-9);
       }},
      {"lone move is dropped", "<svg width='10' height='10'><path d='M5 5'/></svg>",
       [](const ParsedSVG& s) { EXPECT_TRUE(s.shapes.empty()); }},
      {"line is one cubic", "<svg width='10' height='10'><line x1='0' y1='0' x2='9' y2='3' stroke='red'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& sp = s.shapes[0].subpaths[0];
         ASSERT_EQ(sp.curves.size(), 1u);
         // A line becomes a cubic with its controls at one and two thirds of the way: (3, 1) and
         // (6, 2) for a line to (9, 3).
         expectPoint(sp.curves[0].control1, 3, 1);
         expectPoint(sp.curves[0].control2, 6, 2);
         expectPoint(sp.curves[0].end, 9, 3);
       }},
      {"path grammar: implicit lines, relative moves, compact numbers, close then draw",
       "<svg width='10' height='10'><path d='m1 1 2 0-1-1 .5.5zl1 1'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& sps = s.shapes[0].subpaths;
         ASSERT_EQ(sps.size(), 2u);
         ASSERT_EQ(sps[0].curves.size(), 4u);  // with the closing edge
         expectPoint(sps[0].curves[0].end, 3, 1);
         expectPoint(sps[0].curves[1].end, 2, 0);
         expectPoint(sps[0].curves[2].end, 2.5, 0.5);
         expectPoint(sps[0].curves[3].end, 1, 1);
         EXPECT_TRUE(sps[0].isClosed);
         // After a close, drawing starts a new subpath at the closed one's start.
         expectPoint(sps[1].start, 1, 1);
         expectPoint(sps[1].curves[0].end, 2, 2);
       }},
      {"path stops at its first error", "<svg width='10' height='10'><path d='M0 0 L5 5 L6 x L9 9'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // Reading stops at "x", so only the first L survives.
         ASSERT_EQ(s.shapes[0].subpaths[0].curves.size(), 1u);
       }},
      {"smooth curves reflect their control points",
       "<svg width='10' height='10'><path d='M0 0 C0 1 1 2 2 2 S4 3 4 4 Q5 5 6 4 T8 4'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto& c = s.shapes[0].subpaths[0].curves;
         ASSERT_EQ(c.size(), 4u);
         // S reflects the previous second control (1, 2) about the current point (2, 2), giving
         // (3, 2).
         expectPoint(c[1].control1, 3, 2);
         // T reflects the quadratic control (5, 5) about (6, 4): (7, 3); as a cubic the first
         // control lies 2/3 of the way from (6, 4) to it.
         expectPoint(c[3].control1, 6 + 2.0 / 3.0, 4 - 2.0 / 3.0, 1e-9);
       }},
      {"circle, ellipse, polygon, polyline",
       "<svg width='50' height='50'><circle cx='10' cy='10' r='5'/><ellipse cx='10' cy='10' rx='5' ry='2'/>"
       "<polygon points='0,0 10,0 10,10'/><polyline points='0 0 10 0 10 10 7'/><circle r='0'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 4u);
         EXPECT_EQ(s.shapes[0].subpaths[0].curves.size(), 4u);
         // A circle of four quarter curves starts at (cx + r, cy) = (15, 10). The ellipse's first
         // quarter ends at (cx, cy + ry) = (10, 12).
         expectPoint(s.shapes[0].subpaths[0].start, 15, 10);
         expectPoint(s.shapes[1].subpaths[0].curves[0].end, 10, 12);
         EXPECT_TRUE(s.shapes[2].subpaths[0].isClosed);
         EXPECT_EQ(s.shapes[2].subpaths[0].curves.size(), 3u);
         EXPECT_FALSE(s.shapes[3].subpaths[0].isClosed);
         // The polyline's odd trailing 7 is dropped, leaving three points and two curves. The r =
         // 0 circle produces no shape, hence four shapes.
         EXPECT_EQ(s.shapes[3].subpaths[0].curves.size(), 2u);
       }},
      {"fill none with a stroke", "<svg width='10' height='10'><rect width='5' height='5' fill='none' stroke='blue' stroke-width='3' stroke-linecap='round' stroke-linejoin='bevel' stroke-miterlimit='7'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // fill='none' leaves no fill, while the stroke attributes are all taken as written.
         EXPECT_TRUE(isNone(s.shapes[0].fill));
         expectColor(s.shapes[0].stroke, 0, 0, 1, 1);
         EXPECT_FLOAT_EQ(s.shapes[0].strokeWidth, 3);
         EXPECT_EQ(s.shapes[0].lineCap, SVGLineCap::round);
         EXPECT_EQ(s.shapes[0].lineJoin, SVGLineJoin::bevel);
         EXPECT_FLOAT_EQ(s.shapes[0].miterLimit, 7);
       }},
      {"opacity reaches colours, not gradient stops",
       "<svg width='10' height='10'><defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue' stop-opacity='0.25'/></linearGradient></defs>"
       "<g opacity='0.5'><rect width='5' height='5' fill='red' fill-opacity='0.5'/></g><rect opacity='0.5' width='5' height='5' fill='url(#g)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 2u);
         // Group opacity 0.5 and fill-opacity 0.5 give a fill alpha of 0.25, and the shape's
         // opacity field also holds 0.5.
         expectColor(s.shapes[0].fill, 1, 0, 0, 0.25f);
         EXPECT_FLOAT_EQ(s.shapes[0].opacity, 0.5f);
         const auto* g = std::get_if<SVGLinearGradient>(&s.shapes[1].fill);
         ASSERT_NE(g, nullptr);
         ASSERT_EQ(g->stops.size(), 2u);
         EXPECT_FLOAT_EQ(g->stops[0].color.alpha, 1);
         // The second stop keeps its own stop-opacity of 0.25, and the element's opacity does not
         // reach the stops.
         EXPECT_FLOAT_EQ(g->stops[1].color.alpha, 0.25f);
       }},
      {"colour syntaxes", "<svg width='10' height='10' color='#00ff00'>"
       "<rect width='1' height='1' fill='#abc'/><rect width='1' height='1' fill='rgb(255, 0, 51)'/>"
       "<rect width='1' height='1' fill='rgba(100%,0%,0%,0.5)'/><rect width='1' height='1' fill='DarkOrange'/>"
       "<rect width='1' height='1' fill='currentColor'/><rect width='1' height='1' fill='#11223380'/>"
       "<rect width='1' height='1' fill='red' style='fill: nonsense'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 7u);
         // #abc doubles each digit to aa, bb, cc, and 51/255 gives the 0.2 in rgb().
         expectColor(s.shapes[0].fill, 0xaa / 255.f, 0xbb / 255.f, 0xcc / 255.f, 1);
         expectColor(s.shapes[1].fill, 1, 0, 0.2f, 1);
         expectColor(s.shapes[2].fill, 1, 0, 0, 0.5f);
         // The name DarkOrange is matched in mixed case, giving (255, 0x8c, 0). currentColor takes
         // the root's green. The 8-digit hex carries alpha 0x80.
         expectColor(s.shapes[3].fill, 1, 0x8c / 255.f, 0, 1);
         expectColor(s.shapes[4].fill, 0, 1, 0, 1);
         expectColor(s.shapes[5].fill, 0x11 / 255.f, 0x22 / 255.f, 0x33 / 255.f, 0x80 / 255.f);
         // The style's fill does not parse, so the red attribute stays.
         expectColor(s.shapes[6].fill, 1, 0, 0, 1);
       }},
      {"dash arrays", "<svg width='10' height='10'>"
       "<line x2='9' stroke='red' stroke-dasharray='1 2 3 4 5 6 7 8 9 10' stroke-dashoffset='2'/>"
       "<line x2='9' stroke='red' stroke-dasharray='0 0'/><line x2='9' stroke='red'/>"
       "<line x2='9' stroke='red' stroke-dasharray='4 -2'/><line x2='9' stroke='red' stroke-dasharray='4,2' transform='scale(2)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 5u);
         ASSERT_TRUE(s.shapes[0].dash.has_value());
         // Ten dash values keep only the first eight.
         EXPECT_EQ(s.shapes[0].dash->pattern, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
         EXPECT_FLOAT_EQ(s.shapes[0].dash->offset, 2);
         // An all-zero dash pattern, no dasharray at all, and a negative entry all give no dash.
         EXPECT_FALSE(s.shapes[1].dash.has_value());
         EXPECT_FALSE(s.shapes[2].dash.has_value());
         EXPECT_FALSE(s.shapes[3].dash.has_value());
         ASSERT_TRUE(s.shapes[4].dash.has_value());
         // scale(2) doubles the dash "4,2" to 8 4 and the stroke width from 1 to 2.
         EXPECT_EQ(s.shapes[4].dash->pattern, (std::vector<float>{8, 4}));
         EXPECT_FLOAT_EQ(s.shapes[4].strokeWidth, 2);
       }},
      {"fill rule", "<svg width='10' height='10'><g fill-rule='evenodd'><rect width='1' height='1'/><rect width='1' height='1' fill-rule='nonzero'/></g></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 2u);
         // The first rectangle takes evenodd from its group, and the second overrides it with
         // nonzero.
         EXPECT_EQ(s.shapes[0].fillRule, SVGFillRule::evenOdd);
         EXPECT_EQ(s.shapes[1].fillRule, SVGFillRule::winding);
       }},
      {"display none and hidden are not drawn", "<svg width='10' height='10'>"
       "<rect width='1' height='1' display='none'/><g style='display:none'><rect width='1' height='1'/></g>"
       "<g visibility='hidden'><rect width='1' height='1'/><rect width='2' height='2' visibility='visible'/></g>"
       "<defs><rect width='1' height='1'/></defs><clipPath><rect width='1' height='1'/></clipPath></svg>",
       [](const ParsedSVG& s) {
         // Shapes with display none, hidden shapes, and shapes inside defs or clipPath are all
         // skipped. Only the 2 × 2 rectangle marked visible inside the hidden group is drawn, so
         // its far corner is (2, 2).
         ASSERT_EQ(s.shapes.size(), 1u);
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 2, 2);
       }},
      {"transforms compose from the outside in", "<svg width='100' height='100'>"
       "<g transform='translate(10 20)'><g transform='scale(2)'><rect x='1' y='1' width='1' height='1' transform='rotate(90 1 1)'/></g></g>"
       "<rect width='1' height='1' transform='translate(5,5) bogus(1)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 2u);
         // Rotating (1, 1) about itself leaves it in place; scale 2 gives (2, 2), and the
         // translation gives (12, 22).
         expectPoint(s.shapes[0].subpaths[0].start, 12, 22, 1e-9);
         // (2, 1) turns about (1, 1) to (1, 2), then scales and moves.
         expectPoint(s.shapes[0].subpaths[0].curves[0].end, 12, 24, 1e-9);
         // A malformed list is ignored whole.
         expectPoint(s.shapes[1].subpaths[0].start, 0, 0);
       }},
      {"linear gradient in bounding-box units with href stops and reflect spread",
       "<svg width='100' height='100'><rect x='10' y='20' width='40' height='10' fill='url(#g)'/>"
       "<linearGradient id='base'><stop offset='0.2' stop-color='red'/><stop offset='10%' stop-color='lime'/><stop offset='1' stop-color='blue'/></linearGradient>"
       "<linearGradient id='g' xlink:href='#base' xmlns:xlink='http://www.w3.org/1999/xlink' spreadMethod='reflect'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto* g = std::get_if<SVGLinearGradient>(&s.shapes[0].fill);
         ASSERT_NE(g, nullptr);
         EXPECT_EQ(g->spread, SVGSpread::reflect);
         ASSERT_EQ(g->stops.size(), 3u);
         EXPECT_FLOAT_EQ(g->stops[0].offset, 0.2f);
         // The stops 0.2, 10% and 1 become 0.2, 0.2 and 1, because the 10% stop (0.1) is raised to
         // the offset before it.
         EXPECT_FLOAT_EQ(g->stops[1].offset, 0.2f);  // offsets never decrease
         // Stops come from the href'd base gradient, since g has none of its own.
         expectColor(SVGPaint{g->stops[2].color}, 0, 0, 1, 1);
         // Runs from the box's left edge (y' = 0) to its right edge (y' = 1).
         EXPECT_NEAR(toUnitSpace(g->xform, {10, 25}).y, 0, 1e-5);
         EXPECT_NEAR(toUnitSpace(g->xform, {50, 25}).y, 1, 1e-5);
         // The box spans x from 10 to 50, so x = 30 lies halfway and maps to 0.5, whatever its y.
         EXPECT_NEAR(toUnitSpace(g->xform, {30, 20}).y, 0.5, 1e-5);
       }},
      {"linear gradient in user space with a transform",
       "<svg width='100' height='100'><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='0' y2='10' gradientTransform='translate(0 5)' spreadMethod='repeat'>"
       "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
       "<g transform='scale(2)'><rect width='50' height='50' fill='url(#g)'/></g></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto* g = std::get_if<SVGLinearGradient>(&s.shapes[0].fill);
         ASSERT_NE(g, nullptr);
         EXPECT_EQ(g->spread, SVGSpread::repeat);
         // The gradient runs from y 0 to 10, moved by 5 to 5..15 and then doubled by the group's
         // scale to 10..30.
         EXPECT_NEAR(toUnitSpace(g->xform, {0, 10}).y, 0, 1e-5);
         EXPECT_NEAR(toUnitSpace(g->xform, {0, 30}).y, 1, 1e-5);
       }},
      {"radial gradient focal point relative to the centre",
       "<svg width='100' height='100'><radialGradient id='r' gradientUnits='userSpaceOnUse' cx='50' cy='50' r='20' fx='60' fy='50'>"
       "<stop offset='0' stop-color='white'/><stop offset='1' stop-color='black'/></radialGradient>"
       "<radialGradient id='far' href='#r' fx='500'/>"
       "<circle cx='50' cy='50' r='20' fill='url(#r)'/><circle cx='50' cy='50' r='20' fill='url(#far)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 2u);
         const auto* g = std::get_if<SVGRadialGradient>(&s.shapes[0].fill);
         ASSERT_NE(g, nullptr);
         // The focal point is stored relative to the centre, in radii: (60 - 50) / 20 = 0.5 and
         // (50 - 50) / 20 = 0.
         EXPECT_FLOAT_EQ(g->fx, 0.5f);
         EXPECT_FLOAT_EQ(g->fy, 0);
         // In unit space the centre maps to the origin and a point one radius to the right maps to
         // (1, 0).
         expectPoint(toUnitSpace(g->xform, {50, 50}), 0, 0, 1e-5);
         expectPoint(toUnitSpace(g->xform, {70, 50}), 1, 0, 1e-5);
         const auto* far = std::get_if<SVGRadialGradient>(&s.shapes[1].fill);
         ASSERT_NE(far, nullptr);
         // fx 500 would lie (500 - 50) / 20 = 22.5 radii out, so it is pulled back to just inside
         // the circle.
         EXPECT_LT(far->fx, 1.0f);  // moved inside the circle
         EXPECT_GT(far->fx, 0.99f);
       }},
      {"degenerate gradients", "<svg width='10' height='10'>"
       "<linearGradient id='one'><stop stop-color='lime'/></linearGradient>"
       "<linearGradient id='none'/>"
       "<linearGradient id='flat' x2='0'><stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
       "<rect width='1' height='1' fill='url(#one)'/><rect width='1' height='1' fill='url(#none)'/>"
       "<rect width='1' height='1' fill='url(#flat)'/><line x2='5' stroke='url(#flat)'/>"
       "<rect width='1' height='1' fill='url(#missing) red'/><rect width='1' height='1' fill='url(#missing)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 6u);
         // A single stop paints as a solid colour, and a gradient with no stops paints nothing.
         expectColor(s.shapes[0].fill, 0, 1, 0, 1);
         EXPECT_TRUE(isNone(s.shapes[1].fill));
         // The flat gradient has x2 = 0, so x1 = x2 and its length is zero, and it paints as its
         // last stop.
         expectColor(s.shapes[2].fill, 0, 0, 1, 1);   // zero length: the last stop
         EXPECT_TRUE(isNone(s.shapes[3].stroke));     // a line's box has no height
         // A url with a fallback colour uses the colour when the id is missing; without a fallback
         // the paint is none.
         expectColor(s.shapes[4].fill, 1, 0, 0, 1);   // fallback colour
         EXPECT_TRUE(isNone(s.shapes[5].fill));
       }},
      {"gradient loop ends", "<svg width='10' height='10'><linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'/>"
       "<rect width='1' height='1' fill='url(#a)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // The gradients a and b each refer to the other. Following the chain ends, and the fill
         // is none.
         EXPECT_TRUE(isNone(s.shapes[0].fill));
       }},
      {"namespaced document with foreign elements",
       "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' xmlns:x='urn:other' width='4' height='4'>"
       "<x:thing><rect width='1' height='1'/></x:thing><title>t</title><rect width='2' height='2' x:attr='1'/></svg>",
       [](const ParsedSVG& s) {
         EXPECT_EQ(s.size, (SVGSize{4, 4}));
         // The foreign x:thing is skipped along with its rectangle, title is ignored, and the
         // foreign attribute does not stop the second rectangle.
         ASSERT_EQ(s.shapes.size(), 1u);
       }},
      {"percentages of the viewport", "<svg width='200' height='100'><rect x='10%' y='50%' width='50%' height='25%'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         // Percentages are taken of the 200 × 100 viewport: x 10% gives 20, y 50% gives 50, and
         // width 50% plus height 25% put the far corner at (120, 75).
         expectPoint(s.shapes[0].subpaths[0].start, 20, 50);
         expectPoint(s.shapes[0].subpaths[0].curves[1].end, 120, 75);
       }},
      {"bounding box follows the curve, not its control points",
       "<svg width='10' height='10'><linearGradient id='v' x2='0' y2='1'><stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
       "<path d='M0 0 C0 10 10 10 10 0' fill='url(#v)'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 1u);
         const auto* g = std::get_if<SVGLinearGradient>(&s.shapes[0].fill);
         ASSERT_NE(g, nullptr);
         // The curve's controls reach y = 10, but at t = 0.5 the curve peaks at 3·0.5·0.25·10 +
         // 3·0.25·0.5·10 = 7.5. So the box, and with it the vertical gradient, ends at 7.5.
         EXPECT_NEAR(toUnitSpace(g->xform, {5, 0}).y, 0, 1e-5);
         EXPECT_NEAR(toUnitSpace(g->xform, {5, 7.5}).y, 1, 1e-5);
       }},
      {"percentage root size is ignored", "<svg width='100%' height='50%' viewBox='0 0 30 20'/>",
       [](const ParsedSVG& s) { EXPECT_EQ(s.size, (SVGSize{30, 20})); }},
      {"inherit, currentColor stops and style declarations in order",
       "<svg width='10' height='10' fill='blue' color='red'>"
       "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='10'><stop stop-color='currentColor'/><stop offset='1' style='stop-color:lime'/></linearGradient>"
       "<rect width='1' height='1' fill='inherit'/><rect width='1' height='1' style='fill:red' fill='lime'/>"
       "<rect width='4' height='4' fill='url(#g)' stroke='currentColor' stroke-width='50%'/></svg>",
       [](const ParsedSVG& s) {
         ASSERT_EQ(s.shapes.size(), 3u);
         // fill='inherit' takes the root's blue.
         expectColor(s.shapes[0].fill, 0, 0, 1, 1);
         expectColor(s.shapes[1].fill, 0, 1, 0, 1);  // the later attribute wins
         const auto* g = std::get_if<SVGLinearGradient>(&s.shapes[2].fill);
         ASSERT_NE(g, nullptr);
         // A stop-color of currentColor takes the root's red, and a stop's style declaration gives
         // lime.
         expectColor(SVGPaint{g->stops[0].color}, 1, 0, 0, 1);
         expectColor(SVGPaint{g->stops[1].color}, 0, 1, 0, 1);
         expectColor(s.shapes[2].stroke, 1, 0, 0, 1);
         // For a 10 × 10 viewport the normalised diagonal is sqrt((10² + 10²) / 2) = 10, so 50%
         // gives 5.
         EXPECT_FLOAT_EQ(s.shapes[2].strokeWidth, 5);  // half the normalised diagonal
       }},
  };
  return table;
}

// The parameter is an index into fixtures(), so the table itself needs no printing support.
class ParserFixtures : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParserFixtures, GiveTheExpectedRecords) {
  const Fixture& fixture = fixtures()[GetParam()];
  // The trace names the fixture, since the index alone does not say which check failed.
  SCOPED_TRACE(fixture.name);
  fixture.check(parseOrFail(fixture.svg));
}

// One test instance per table row, indices 0 to size - 1.
INSTANTIATE_TEST_SUITE_P(Table, ParserFixtures, ::testing::Range<std::size_t>(0, fixtures().size()));

// The same records while the process reads and prints numbers with a decimal comma.
TEST(SVGParserInADecimalCommaLocale, EveryFixtureGivesTheExpectedRecords) {
  // Switches the process to a locale with a decimal comma; use() reports failure, and error()
  // explains it. The whole table must parse the same, so "0.5" still reads as one half.
  vantrel::testing::DecimalCommaLocale comma;
  ASSERT_TRUE(comma.use()) << comma.error();
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    fixture.check(parseOrFail(fixture.svg));
  }
}

TEST(SVGParserErrors, EmptyInputIsEmptyData) {
  // Both the empty text view and the empty byte span report emptyData, and the result converts to
  // false.
  EXPECT_EQ(SVGParser::parse(std::string_view()).error, SVGParseError::emptyData);
  EXPECT_FALSE(SVGParser::parse(std::string_view()));
  EXPECT_EQ(SVGParser::parse(std::span<const std::uint8_t>()).error, SVGParseError::emptyData);
}

TEST(SVGParserErrors, OnlyFileURLsAreRead) {
  // Only local file URLs are read. Other schemes, a remote host, a missing file, the broken escape
  // "%2", a relative path and the empty string all end with parseFailed.
  for (const char* url : {"http://example.com/a.svg", "https://localhost/a.svg", "ftp://x/y",
                          "file://remote.host/a.svg", "file:///nonexistent/dir/a.svg",
                          "file:///tmp/a%2", "relative.svg", ""}) {
    SCOPED_TRACE(url);
    auto result = SVGParser::parseURL(url);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, SVGParseError::parseFailed);
  }
}

TEST(SVGParserErrors, ReadsAFileURL) {
  // The file name contains a space, so the URL must carry it as %20, and parseURL must decode it
  // back to open the file.
  const std::string path = ::testing::TempDir() + "vectorine url test.svg";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("<svg width='7' height='8'><rect width='1' height='1'/></svg>", f);
    std::fclose(f);
  }
  std::string encoded;
  // Only spaces are encoded; every other character of the path goes into the URL as it is.
  for (char c : path) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
  auto result = SVGParser::parseURL("file://" + encoded);
  ASSERT_TRUE(result);
  EXPECT_EQ(result.svg->size, (SVGSize{7, 8}));
  EXPECT_EQ(result.svg->shapes.size(), 1u);
  // The temporary file is removed only at the end, because a failing ASSERT above returns early.
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vectorine
