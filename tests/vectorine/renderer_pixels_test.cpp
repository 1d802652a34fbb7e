// Rendered pictures, sampled pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "svg_test_support.h"
#include "vectorine/svg_path_builder.h"
#include "vectorine/svg_renderer.h"

namespace vectorine {
namespace {

using testing::parseOrFail;

struct Pixel {
  int r, g, b, a;  // premultiplied, 0...255
};

// This reads one pixel as a native-endian 32-bit word of the Cairo ARGB32 surface, with alpha in
// the top byte and red, green and blue below it. The row is found through the stride rather than
// through width * 4. x and y must lie inside the image's pixel size.
Pixel pixelAt(const SVGImage& image, int x, int y) {
  cairo_surface_t* s = image.surface();
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const auto p = reinterpret_cast<const std::uint32_t*>(row)[x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
}

// Each channel may differ by up to the tolerance, which defaults to 2 levels. This absorbs
// antialiasing and rounding differences. The trace labels any failure with its coordinates.
void expectPixel(const SVGImage& image, int x, int y, Pixel want, int tolerance = 2) {
  const Pixel got = pixelAt(image, x, y);
  SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

constexpr Pixel kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255},
    kGreen{0, 255, 0, 255};

// An empty result is turned into an exception, so the calling test fails instead of dereferencing
// an empty optional.
SVGImage render(const std::string& svg, SVGSize size, double scale = 1,
                std::optional<SVGColor> tint = std::nullopt) {
  auto image = SVGRenderer(parseOrFail(svg)).renderToImage(size, scale, tint);
  if (!image) throw std::runtime_error("no image");
  return *image;
}

TEST(SVGRendererSizes, PixelSizesFollowScale) {
  const SVGRenderer renderer(parseOrFail("<svg width='10' height='10'><rect width='10' height='10'/></svg>"));
  struct Case {
    SVGSize size;
    double scale;
    int pixels;
  };
  // A zero, negative or NaN scale behaves like scale 2: 24 points give 48 pixels. Pixel counts
  // round up, so 10.2 * 2 = 20.4 gives 21. size() still reports the requested point size.
  for (const Case& c : {Case{{24, 24}, 0, 48}, Case{{24, 24}, -1, 48}, Case{{10.2, 10.2}, 2, 21},
                        Case{{24, 24}, std::numeric_limits<double>::quiet_NaN(), 48},
                        Case{{5, 5}, 3, 15}}) {
    auto image = renderer.renderToImage(c.size, c.scale, std::nullopt);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixelWidth(), c.pixels);
    EXPECT_EQ(image->pixelHeight(), c.pixels);
    EXPECT_EQ(image->size(), c.size);
  }
}

TEST(SVGRendererSizes, UnusableSizesGiveNoImage) {
  const SVGRenderer renderer(parseOrFail("<svg width='10' height='10'/>"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The refused sizes are zero, negative, NaN and infinite dimensions. A 20000-point side and a
  // 9000 × 9000 square are refused as well, even at scale 1.
  for (SVGSize size : {SVGSize{0, 24}, SVGSize{24, 0}, SVGSize{-5, 24}, SVGSize{nan, 24},
                       SVGSize{24, inf}, SVGSize{20000, 10}, SVGSize{9000, 9000}, SVGSize{1e300, 1e300}}) {
    EXPECT_FALSE(renderer.renderToImage(size, 1, std::nullopt).has_value())
        << size.width << " x " << size.height;
  }
  // An infinite scale is refused even when the size is usable.
  EXPECT_FALSE(renderer.renderToImage({10, 10}, inf, std::nullopt).has_value());
}

TEST(SVGRendererFit, CentresInABoxOfAnotherAspect) {
  // 100 × 50 into 100 × 100: scale 1, 25 points above and below.
  const SVGImage image = render(
      "<svg width='100' height='50'><rect width='100' height='50' fill='red'/></svg>", {100, 100});
  expectPixel(image, 50, 10, kClear);
  // Row 26 is just inside the band from 25 to 75, and row 73 is just inside its lower edge.
  expectPixel(image, 50, 26, kRed);
  expectPixel(image, 50, 73, kRed);
  expectPixel(image, 50, 90, kClear);
  // 50 × 100 into 100 × 100: 25 points left and right.
  const SVGImage tall = render(
      "<svg width='10' height='20'><rect width='10' height='20' fill='blue'/></svg>", {100, 100});
  expectPixel(tall, 10, 50, kClear);
  expectPixel(tall, 50, 50, kBlue);
  expectPixel(tall, 90, 50, kClear);
}

TEST(SVGRendererFit, ScaleRendersMorePixels) {
  const SVGImage image = render(
      "<svg width='10' height='10'><rect width='5' height='10' fill='red'/></svg>", {10, 10}, 3);
  // At scale 3 the image is 30 pixels wide, and the 5-point rectangle covers pixels 0 to 15. Pixel
  // 13 is therefore inside it and pixel 16 is just past it.
  expectPixel(image, 13, 15, kRed);
  expectPixel(image, 16, 15, kClear);
}

TEST(SVGRendererFit, DrawingOutsideThePictureIsClipped) {
  const SVGImage image = render(
      "<svg width='10' height='10'><rect x='-10' y='-10' width='30' height='30' fill='red'/></svg>",
      {20, 10});
  // Fitting 10 × 10 into 20 × 10 leaves 5-point margins on the left and right. The oversized
  // rectangle stays clear at x = 2 and x = 18, so drawing is clipped to the picture and not to the
  // image.
  expectPixel(image, 2, 5, kClear);
  expectPixel(image, 10, 5, kRed);
  expectPixel(image, 18, 5, kClear);
}

TEST(SVGRendererPaint, OpacityAndTint) {
  const std::string svg =
      "<svg width='10' height='10'><rect width='10' height='10' fill='red' opacity='0.5'/></svg>";
  // Opacity 0.5 on opaque red gives premultiplied 128 in both red and alpha.
  expectPixel(render(svg, {10, 10}), 5, 5, {128, 0, 0, 128});
  // A tint draws at its own alpha, whatever the shape's opacity.
  expectPixel(render(svg, {10, 10}, 1, SVGColor{0, 0, 1, 1}), 5, 5, kBlue);
  // A half-transparent green tint gives premultiplied green 128 with alpha 128.
  expectPixel(render(svg, {10, 10}, 1, SVGColor{0, 1, 0, 0.5f}), 5, 5, {0, 128, 0, 128});
}

TEST(SVGRendererPaint, TintTurnsGradientsIntoTheTintColour) {
  const std::string svg =
      "<svg width='20' height='20'><linearGradient id='g'><stop stop-color='red'/><stop offset='1' stop-color='lime'/></linearGradient>"
      "<linearGradient id='u' gradientUnits='userSpaceOnUse' x2='20'><stop stop-color='red'/><stop offset='1' stop-color='lime'/></linearGradient>"
      "<rect x='2' y='2' width='8' height='16' fill='url(#g)'/>"
      "<line x1='14' y1='0' x2='14' y2='20' stroke='url(#u)' stroke-width='4'/></svg>";
  const SVGImage plain = render(svg, {20, 20});
  expectPixel(plain, 14, 10, kClear);  // a gradient stroke is not drawn without a tint
  // The fill gradient 'g' runs from red on the left of the rectangle to lime on its right.
  EXPECT_GT(pixelAt(plain, 3, 10).r, 200);
  EXPECT_GT(pixelAt(plain, 9, 10).g, 150);
  const SVGImage tinted = render(svg, {20, 20}, 1, SVGColor{0, 0, 1, 1});
  expectPixel(tinted, 3, 10, kBlue);
  expectPixel(tinted, 9, 10, kBlue);
  expectPixel(tinted, 14, 10, kBlue);
  // The rectangle covers x from 2 to 10, and the 4-wide line centred on x = 14 covers 12 to 16.
  // Pixel 11 lies between them, so it must stay clear even when tinted.
  expectPixel(tinted, 11, 10, kClear);
}

TEST(SVGRendererPaint, PadExtendsReflectLeavesUnpainted) {
  auto svg = [](const char* spread) {
    // x1 = 0.25 and x2 = 0.75 place the gradient between x = 25 and x = 75 of the 100-wide
    // rectangle. Points 5 and 95 lie outside that span.
    return std::string("<svg width='100' height='10'><linearGradient id='g' x1='0.25' x2='0.75' spreadMethod='") +
           spread + "'><stop stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
                    "<rect width='100' height='10' fill='url(#g)'/></svg>";
  };
  const SVGImage pad = render(svg("pad"), {100, 10});
  expectPixel(pad, 5, 5, kRed);
  expectPixel(pad, 95, 5, kBlue);
  const Pixel middle = pixelAt(pad, 50, 5);
  // Pixel 50 is halfway along the span, so red and blue should each be near 128.
  EXPECT_NEAR(middle.r, 128, 10);
  EXPECT_NEAR(middle.b, 128, 10);
  for (const char* spread : {"reflect", "repeat"}) {
    SCOPED_TRACE(spread);
    const SVGImage image = render(svg(spread), {100, 10});
    expectPixel(image, 5, 5, kClear);
    expectPixel(image, 95, 5, kClear);
    EXPECT_EQ(pixelAt(image, 50, 5).a, 255);
  }
}

TEST(SVGRendererPaint, RadialGradientCentreAndFocalPoint) {
  const SVGImage image = render(
      "<svg width='100' height='100'><radialGradient id='r' fx='0.75'><stop stop-color='lime'/><stop offset='1' stop-color='blue'/></radialGradient>"
      "<rect width='100' height='100' fill='url(#r)'/></svg>",
      {100, 100});
  // Start colour at the focal point (75, 50), end colour at the rim and, padded, beyond it.
  expectPixel(image, 75, 50, kGreen, 12);
  expectPixel(image, 2, 2, kBlue, 2);
  // Green falls off with distance from the focal point at x = 75. Pixel 60 is nearer to it than
  // pixel 40, so it must be greener.
  EXPECT_GT(pixelAt(image, 60, 50).g, pixelAt(image, 40, 50).g);
}

TEST(SVGRendererStroke, DashesLeaveGaps) {
  // Dashes of 4 and gaps of 2 from offset 1: painted 0-3, gap 3-5, painted 5-9, gap 9-11.
  const std::string svg =
      "<svg width='20' height='4'><line x1='0' y1='2' x2='20' y2='2' stroke='red' stroke-width='4' "
      "stroke-dasharray='4 2' stroke-dashoffset='1'/></svg>";
  // At scale 4, point x maps to pixel x * 4, and row 8 is the vertical middle of the 16-pixel-high
  // image.
  const SVGImage image = render(svg, {20, 4}, 4);
  for (double x : {1.5, 6.0, 8.5, 12.0}) expectPixel(image, static_cast<int>(x * 4), 8, kRed);
  for (double x : {4.0, 10.0, 16.0}) expectPixel(image, static_cast<int>(x * 4), 8, kClear);
  // An empty pattern strokes solid.
  SVGShape shape = parseOrFail(svg).shapes[0];
  // The shape is edited and rendered without reparsing, because the empty pattern is set directly
  // on the record.
  shape.dash = SVGDash{{}, 0};
  ParsedSVG solid{{20, 4}, {shape}};
  auto solidImage = SVGRenderer(solid).renderToImage({20, 4}, 4, std::nullopt);
  ASSERT_TRUE(solidImage.has_value());
  for (double x : {4.0, 10.0, 16.0}) expectPixel(*solidImage, static_cast<int>(x * 4), 8, kRed);
}

TEST(SVGRendererFill, EvenOddLeavesAHole) {
  // The '%' placeholder is replaced by each fill rule in turn. Both squares are traced in the same
  // direction, so under nonzero the inner square has winding 2 and stays filled, while under
  // evenodd it is a hole.
  const std::string svg =
      "<svg width='30' height='30'><path fill-rule='%' d='M0 0H30V30H0Z M10 10H20V20H10Z'/></svg>";
  auto withRule = [&](const char* rule) {
    std::string s = svg;
    s.replace(s.find('%'), 1, rule);
    return render(s, {30, 30});
  };
  expectPixel(withRule("evenodd"), 15, 15, kClear);
  // Point 5, 5 lies inside only the outer square, so it is filled opaque black under either rule.
  expectPixel(withRule("evenodd"), 5, 5, {0, 0, 0, 255});
  expectPixel(withRule("nonzero"), 15, 15, {0, 0, 0, 255});
}

TEST(SVGRendererRobustness, BrokenRecordsDrawWhatTheyCan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SVGShape good = parseOrFail("<svg width='10' height='10'><rect width='10' height='10' fill='red'/></svg>").shapes[0];
  SVGShape bad = good;
  // The copy keeps the good rectangle's geometry. It then gets a NaN curve end, an infinite stroke
  // width and a negative dash entry, all painted in blue.
  bad.subpaths[0].curves[1].end = {nan, 3};
  bad.fill = SVGColor{0, 0, 1, 1};
  bad.stroke = SVGColor{0, 0, 1, 1};
  bad.strokeWidth = std::numeric_limits<float>::infinity();
  bad.dash = SVGDash{{-1, 0}, 0};
  SVGShape badGradient = good;
  // This gradient's six geometry values are all zero, and it is paired with an all-zero dash
  // pattern.
  badGradient.fill = SVGLinearGradient{{0, 0, 0, 0, 0, 0}, {{0, {0, 0, 1, 1}}, {1, {0, 0, 1, 1}}}, SVGSpread::pad};
  badGradient.stroke = SVGColor{0, 0, 1, 1};
  badGradient.strokeWidth = 1;
  badGradient.dash = SVGDash{{0, 0}, 0};
  const ParsedSVG svg{{10, 10}, {good, bad, badGradient}};
  auto image = SVGRenderer(svg).renderToImage({10, 10}, 1, std::nullopt);
  ASSERT_TRUE(image.has_value());
  // The centre stays red, so neither altered copy paints blue over the good rectangle there. An
  // image is still produced despite them.
  expectPixel(*image, 5, 5, kRed);
  // Zero-sized and non-finite pictures draw nothing.
  EXPECT_TRUE(SVGRenderer(ParsedSVG{{0, 10}, {good}}).renderToImage({10, 10}, 1, std::nullopt).has_value());
  EXPECT_TRUE(SVGRenderer(ParsedSVG{{nan, 10}, {good}}).renderToImage({10, 10}, 1, std::nullopt).has_value());
}

TEST(SVGRendererThreads, ParsesAndRendersOnManyThreadsAlike) {
  const std::string svg =
      "<svg width='16' height='16'><style>.a{fill:blue}</style><linearGradient id='g'><stop stop-color='red'/>"
      "<stop offset='1' stop-color='lime'/></linearGradient><circle class='a' cx='8' cy='8' r='6'/>"
      "<rect width='16' height='4' fill='url(#g)'/></svg>";
  // The reference image is rendered once on this thread. Every thread's output must match it.
  const SVGImage reference = render(svg, {16, 16}, 2);
  std::vector<std::thread> threads;
  // Each thread increments only its own slot, indexed by t, so the counters need no locking.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, so each thread keeps its own index after the loop variable moves on.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        auto parsed = SVGParser::parse(svg);
        // A failed parse or render counts as a mismatch, so it shows up in the final comparison
        // rather than being silently skipped.
        if (!parsed) { ++mismatches[t]; continue; }
        auto image = SVGRenderer(*parsed.svg).renderToImage({16, 16}, 2, std::nullopt);
        if (!image) { ++mismatches[t]; continue; }
        // The image is 32 × 32 pixels at scale 2. Every third pixel in both directions is
        // compared, and only its alpha and blue channels are checked.
        for (int y = 0; y < 32; y += 3)
          for (int x = 0; x < 32; x += 3)
            if (pixelAt(*image, x, y).a != pixelAt(reference, x, y).a ||
                pixelAt(*image, x, y).b != pixelAt(reference, x, y).b)
              ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(SVGPathBuilderTest, BuildsSubpathsInOrder) {
  const SVGShape shape = parseOrFail(
      "<svg width='10' height='10'><path d='M1 1 L5 1 L5 5 Z M7 7 C8 7 9 8 9 9'/></svg>").shapes[0];
  // A 1 × 1 surface is enough, because only the path built on the context is inspected.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  EXPECT_TRUE(SVGPathBuilder::buildPath(cr, shape));
  cairo_path_t* path = cairo_copy_path(cr);
  int moves = 0, curves = 0, closes = 0;
  // Each Cairo path element occupies its header plus its points, so the loop steps by
  // header.length to reach the next header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    switch (path->data[i].header.type) {
      case CAIRO_PATH_MOVE_TO: ++moves; break;
      case CAIRO_PATH_CURVE_TO: ++curves; break;
      case CAIRO_PATH_CLOSE_PATH: ++closes; break;
      case CAIRO_PATH_LINE_TO: break;
    }
  }
  // There are two subpaths and only the first ends with Z. Line segments are not counted.
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(curves, 4);
  EXPECT_EQ(closes, 1);
  cairo_path_destroy(path);
  // The path is cleared so that the empty shape is tested on a fresh context. buildPath returns
  // false for a shape with no subpaths.
  cairo_new_path(cr);
  EXPECT_FALSE(SVGPathBuilder::buildPath(cr, SVGShape{}));
  // The context is released before its surface, in reverse order of creation.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace vectorine
