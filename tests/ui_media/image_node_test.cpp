// Image nodes: how they measure, fit, crop and tint, and how canvas redraws reach them.

#include "media_node_fixture.h"

#include <cmath>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

class ImageNodeTest : public MediaNodeTest {};

// A picture is fitted into the available box with its aspect ratio kept and is never scaled up.
// For example, 200 × 100 in 100 × 100 scales by 0.5 to 100 × 50, and 50 × 300 in 400 × 150 scales
// by 0.5 to 25 × 150. A source rectangle replaces the picture's size, so 64 × 32 in a width of 16
// becomes 16 × 8. A zero, NaN or missing size measures 0 × 0.
TEST_F(ImageNodeTest, MeasuresItsPictureFittedAndNeverEnlarged) {
  const std::string png = bufferOf(twoColourPng(40, 20, 0xff0000, 0x0000ff));
  const struct {
    const char* name;
    std::string source;  // script expression for "_src", evaluated after paint() made surfaces
    std::string extra;   // more keys of the node object
    std::string boxSize;
    pv::Size expected;
  } cases[] = {
      {"wider than the box", "{canvasSurface: paint(0, 200, 100, 1, 'red')}", "", "100, height: 100", {100, 50}},
      {"smaller than the box", "{canvasSurface: paint(0, 200, 100, 1, 'red')}", "", "400, height: 400", {200, 100}},
      {"taller than the box", "{canvasSurface: paint(0, 50, 300, 1, 'red')}", "", "400, height: 150", {25, 150}},
      {"canvas surfaces in points", "{canvasSurface: paint(0, 60, 40, 2, 'red')}", "", "400, height: 400", {60, 40}},
      {"bytes in pixels", "{_id: " + png + "}", "", "400, height: 400", {40, 20}},
      {"a source rectangle", "{canvasSurface: paint(0, 256, 256, 1, 'red')}", ", _sourceRect: [10, 10, 32, 32]",
       "400, height: 400", {32, 32}},
      {"a source rectangle fitted", "{canvasSurface: paint(0, 256, 256, 1, 'red')}",
       ", _sourceRect: [0, 0, 64, 32]", "16, height: 400", {16, 8}},
      {"a source rectangle without width", "{canvasSurface: paint(0, 256, 256, 1, 'red')}",
       ", _sourceRect: [0, 0, 0, 32]", "400, height: 400", {0, 0}},
      {"a source rectangle of NaN", "{canvasSurface: paint(0, 256, 256, 1, 'red')}",
       ", _sourceRect: [0, 0, NaN, 32]", "400, height: 400", {0, 0}},
      {"no source", "undefined", "", "400, height: 400", {0, 0}},
  };
  for (const auto& c : cases) {
    // box() wraps the node in a container whose style gets the case's box size. Each case rebinds
    // img to a new node.
    run("var img = box({type: 'image', _src: " + c.source + c.extra + "}, {width: " + c.boxSize + "});");
    const pv::Rect frame = frameOf("img");
    EXPECT_EQ(frame.width, c.expected.width) << c.name;
    EXPECT_EQ(frame.height, c.expected.height) << c.name;
  }
}

// A NaN side places no limit. 50 × NaN scales 200 × 100 to 50 × 25, and NaN × 20 gives 40 × 20. An
// infinite width is limited by the height: 10 gives 20 × 10. A negative width gives 0 × 0.
TEST_F(ImageNodeTest, AnUndefinedAvailableSideIsUnconstrained) {
  run("var img = box({type: 'image', _src: {canvasSurface: paint(0, 200, 100, 1, 'red')}});");
  NodeImage* node = image("img");
  ASSERT_NE(node, nullptr);
  const struct {
    float width, height;
    pv::Size expected;
  } cases[] = {
      {NAN, NAN, {200, 100}},
      {50, NAN, {50, 25}},
      {NAN, 20, {40, 20}},
      {INFINITY, 10, {20, 10}},
      {-5, 100, {0, 0}},
  };
  for (const auto& c : cases) {
    // The raw packed result is compared with packMeasuredSize of the expected size, so both floats
    // must match exactly.
    const std::int64_t packed = node->measure(c.width, 0, c.height, 0);
    EXPECT_EQ(packed, packMeasuredSize(static_cast<float>(c.expected.width), static_cast<float>(c.expected.height)))
        << c.width << " x " << c.height;
  }
}

TEST_F(ImageNodeTest, FitsInRenders) {
  // A 40 x 20 picture, red left and blue right, in a 100 x 100 node at (100, 100).
  const struct {
    const char* fit;
    // pixels (in the node) and their colour: r = red, b = blue, w = the white around it
    std::vector<std::tuple<int, int, char>> expected;
  } cases[] = {
      {"", {{10, 50, 'r'}, {90, 50, 'b'}, {50, 20, 'w'}, {50, 80, 'w'}}},        // up or down: 100 x 50
      {"cover", {{10, 50, 'r'}, {90, 50, 'b'}, {50, 20, 'w'}}},                  // as specified: aspect fit
      {"contain", {{35, 50, 'r'}, {65, 50, 'b'}, {25, 50, 'w'}, {50, 35, 'w'}}},  // never enlarged: 40 x 20
      {"fill", {{10, 10, 'r'}, {90, 90, 'b'}, {10, 90, 'r'}}},                   // stretched
      {"scale-down", {{10, 50, 'r'}, {90, 50, 'b'}, {50, 20, 'w'}}},             // unchanged
  };
  for (const auto& c : cases) {
    // An empty fit leaves out the objectFit key, giving the node's default behaviour.
    run("var img = box({type: 'image', _style: {width: 100, height: 100" +
        std::string(*c.fit ? ", objectFit: '" + std::string(c.fit) + "'" : "") +
        "}, _src: {canvasSurface: paint(0, 40, 20, 1, '#ff0000', '#0000ff')}});");
    const pv::Image pixels = shot();
    for (const auto& [x, y, colour] : c.expected) {
      // The letters become expected colours: r is pure red, b pure blue and w white with all three
      // channels at 255.
      const int r = colour == 'r' || colour == 'w' ? 255 : 0;
      const int g = colour == 'w' ? 255 : 0;
      const int b = colour == 'b' || colour == 'w' ? 255 : 0;
      EXPECT_TRUE(pixelNear(pixels, 100 + x, 100 + y, r, g, b, 24)) << "fit '" << c.fit << "' at " << x << "," << y;
    }
  }
}

TEST_F(ImageNodeTest, ASourceRectangleShowsItsCropStretchedOverTheView) {
  // 256 x 256, red left half and blue right half; the crop (10, 10, 32, 32) is all red.
  run("var s = paint(0, 256, 256, 1, '#ff0000', '#0000ff');"
      "var img = box({type: 'image', _style: {width: 100, height: 100}, _src: {canvasSurface: s}});");
  pv::Image pixels = shot();
  // Node x 90 lies in the right half of the uncropped picture, which is blue.
  EXPECT_TRUE(pixelNear(pixels, 190, 150, 0, 0, 255, 24)) << "whole picture first";

  run("_creatorUI.setSourceRect(img._id, 10, 10, 32, 32);");
  pixels = shot();
  // The crop (10, 10, 32, 32) lies inside the red left half, so all four corners and the centre of
  // the view are red.
  for (auto [x, y] : {std::pair{102, 102}, {150, 150}, {197, 197}, {197, 102}})
    EXPECT_TRUE(pixelNear(pixels, x, y, 255, 0, 0, 24)) << x << "," << y;

  // A crop across the middle stretches both colours over the view.
  run("_creatorUI.setSourceRect(img._id, 96, 0, 64, 64);");
  pixels = shot();
  EXPECT_TRUE(pixelNear(pixels, 120, 150, 255, 0, 0, 24));
  EXPECT_TRUE(pixelNear(pixels, 180, 150, 0, 0, 255, 24));
  // A rectangle that is not a size crops nothing.
  run("_creatorUI.setSourceRect(img._id, 0, 0, -5, 64);");
  pixels = shot();
  EXPECT_TRUE(pixelNear(pixels, 120, 150, 255, 0, 0, 24));
  EXPECT_TRUE(pixelNear(pixels, 180, 150, 0, 0, 255, 24));
}

TEST_F(ImageNodeTest, ASourceRectangleReMeasuresTheNode) {
  run("var img = box({type: 'image', _src: {canvasSurface: paint(0, 256, 256, 1, 'red')}}, {width: 400, "
      "height: 400});");
  EXPECT_EQ(frameOf("img").width, 256);
  run("_creatorUI.setSourceRect(img._id, 10, 10, 32, 16);");
  // 256 fits in 400 unscaled. After the 32 × 16 crop, the node measures exactly the crop's size.
  EXPECT_EQ(frameOf("img"), pv::Rect(0, 0, 32, 16));
}

// A script string literal for a 30 × 20 SVG filled red.
const char* kRedSquareSvg =
    "'<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
    "<rect width=\"30\" height=\"20\" fill=\"#ff0000\"/></svg>'";

// Going by the expected pixels, #rrggbb, #rgb and #rrggbbaa tints recolour the SVG, while rgb()
// and named colours leave it red. A style tint takes precedence over a tint in the source. Green
// at half alpha over white gives about 127, 255, 127.
TEST_F(ImageNodeTest, TintsColourSvgPictures) {
  const struct {
    std::string how;  // the node's tint: in the source, as a style, or none
    int r, g, b;
  } cases[] = {
      {"", 255, 0, 0},
      {"src:#00ff00", 0, 255, 0},
      {"src:#0f0", 0, 255, 0},
      {"src:#00ff0080", 127, 255, 127},  // half transparent green over white
      {"src:rgb(0, 255, 0)", 255, 0, 0},
      {"src:green", 255, 0, 0},
      {"style:#0000ff", 0, 0, 255},  // an initial style tints the initial SVG source
      {"src:#00ff00 style:#0000ff", 0, 0, 255},
  };
  for (const auto& c : cases) {
    // Splits the case into at most two space-separated parts and turns each into a tintColor key,
    // for the source or for the style.
    std::string srcTint, styleTint;
    for (std::string part : {c.how.substr(0, c.how.find(' ')),
                             c.how.find(' ') == std::string::npos ? "" : c.how.substr(c.how.find(' ') + 1)}) {
      if (part.rfind("src:", 0) == 0) srcTint = ", tintColor: '" + part.substr(4) + "'";
      if (part.rfind("style:", 0) == 0) styleTint = ", tintColor: '" + part.substr(6) + "'";
    }
    run("var img = box({type: 'image', _style: {width: 60, height: 40" + styleTint + "}, _src: {svg: " +
        kRedSquareSvg + srcTint + "}});");
    // Waits until the SVG has been rendered at the node's 60-point width before sampling. Point
    // (130, 120) is the middle of the node placed at (100, 100).
    ASSERT_TRUE(waitFor([&] {
      NodeImage* node = image("img");
      return node && !node->shownPicture().isNull() && node->shownPicture().size.width == 60;
    })) << c.how;
    settle(std::chrono::milliseconds(100));
    EXPECT_TRUE(pixelNear(shot(), 130, 120, c.r, c.g, c.b, 24)) << "'" << c.how << "'";
  }
}

TEST_F(ImageNodeTest, ATintStyleChangeRendersTheSvgAgain) {
  run("var img = box({type: 'image', _style: {width: 60, height: 40}, _src: {svg: " + std::string(kRedSquareSvg) +
      "}});");
  ASSERT_TRUE(waitFor([&] { return !image("img")->shownPicture().isNull(); }));
  run("_creatorUI.updateStyle(img._id, 'tintColor', '#0000ff');");
  EXPECT_TRUE(waitFor([&] { return shot().pixel(130, 120).b > 230 && shot().pixel(130, 120).r < 30; }));
  // On a picture that is not SVG a tint changes nothing: there is no template form.
  run("_creatorUI.updateNode(img._id, 'src', {canvasSurface: paint(0, 60, 40, 1, '#ff0000')});");
  run("_creatorUI.updateStyle(img._id, 'tintColor', '#00ff00');");
  settle(std::chrono::milliseconds(100));
  EXPECT_TRUE(pixelNear(shot(), 130, 120, 255, 0, 0));
}

TEST_F(ImageNodeTest, ASourceRectangleLeavesAnSvgPictureWhole) {
  run("var img = box({type: 'image', _style: {width: 60, height: 40}, _src: {svg: " + std::string(kRedSquareSvg) +
      "}});");
  ASSERT_TRUE(waitFor([&] { return image("img")->shownPicture().size.width == 60; }));
  // An SVG keeps its whole picture: the 5 × 5 crop neither empties it nor changes its colour.
  run("_creatorUI.setSourceRect(img._id, 0, 0, 5, 5);");
  settle(std::chrono::milliseconds(100));
  EXPECT_FALSE(image("img")->shownPicture().isNull());
  EXPECT_TRUE(pixelNear(shot(), 130, 120, 255, 0, 0));
}

TEST_F(ImageNodeTest, SvgIsRenderedAgainForANewSizeNotForAMove) {
  run("var img = {type: 'image', _style: {position: 'absolute', left: 0, top: 0, width: 30, height: 20}, "
      "_src: {svg: " + std::string(kRedSquareSvg) + "}};"
      "_creatorUI.openScreen({type: 'screen', children: [img]});");
  ASSERT_TRUE(waitFor([&] { return image("img")->shownPicture().size.width == 30; }));
  settle();
  const cairo_surface_t* first = image("img")->shownPicture().image.surface();
  // The SVG is rendered at two pixels per point here, so 30 points become 60 pixels.
  EXPECT_EQ(image("img")->shownPicture().image.width(), 60) << "at twice the points without a window";

  run("_creatorUI.updateStyle(img._id, 'left', 50);");
  settle();
  EXPECT_EQ(frameOf("img").x, 50);
  // A move keeps the same rendered surface, shown by the identical pointer. A width change to 90
  // renders again at 180 pixels and leaves the height at 20.
  EXPECT_EQ(image("img")->shownPicture().image.surface(), first) << "a move renders nothing";

  run("_creatorUI.updateStyle(img._id, 'width', 90);");
  ASSERT_TRUE(waitFor([&] { return image("img")->shownPicture().size.width == 90; }));
  EXPECT_EQ(image("img")->shownPicture().image.width(), 180);
  EXPECT_EQ(image("img")->shownPicture().size.height, 20);
}

TEST_F(ImageNodeTest, AnSvgWithoutASizeOfItsOwnNodeIsRenderedAtTheSvgsSize) {
  run("var img = box({type: 'image', _src: {svg: " + std::string(kRedSquareSvg) + "}}, {width: 400, height: 400});");
  // With no style size of its own, the node takes the SVG's own 30 × 20.
  ASSERT_TRUE(waitFor([&] { return frameOf("img").width == 30; }));
  EXPECT_EQ(frameOf("img").height, 20);
  EXPECT_EQ(image("img")->shownPicture().size.width, 30);
}

TEST_F(ImageNodeTest, CanvasRedrawsRefreshThePictureAndReMeasureOnlyForANewSize) {
  run("var layouts = 0;"
      "var s = paint(0, 40, 20, 1, '#ff0000');"
      "var img = box({type: 'image', _src: {canvasSurface: s}, ll: [function () { layouts++; }]}, "
      "{width: 400, height: 400});");
  EXPECT_EQ(frameOf("img"), pv::Rect(0, 0, 40, 20));
  const double layoutsBefore = number("layouts");
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 255, 0, 0));

  // Same size: the new picture shows at once, without a layout pass.
  run("paint(s, 40, 20, 1, '#0000ff'); _creatorUI.refreshCanvasSurface(s);");
  // A same-size refresh schedules no flush on the node's screen, and the layout counter stays
  // unchanged after the pump.
  EXPECT_FALSE(CreatorUIStore::getNodeScreen(static_cast<std::uint64_t>(number("img._id")))->flushScheduled);
  pump();
  EXPECT_EQ(number("layouts"), layoutsBefore);
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 0, 0, 255));

  // A redraw without a refresh call shows nothing new.
  run("paint(s, 40, 20, 1, '#00ff00');");
  // Painting without refreshCanvasSurface leaves the shown picture blue.
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 0, 0, 255));

  // A new size: measured again.
  run("paint(s, 80, 30, 1, '#00ff00'); _creatorUI.refreshCanvasSurface(s);");
  // A new 80 × 30 size triggers a new measure and layout. Point (170, 125) lies inside the
  // enlarged picture.
  EXPECT_EQ(frameOf("img"), pv::Rect(0, 0, 80, 30));
  EXPECT_GT(number("layouts"), layoutsBefore);
  EXPECT_TRUE(pixelNear(shot(), 170, 125, 0, 255, 0));
}

TEST_F(ImageNodeTest, AnImageTakingTheSameSurfaceAgainFollowsItOnce) {
  run("var s = paint(0, 40, 20, 1, '#ff0000');"
      "var img = box({type: 'image', _src: {canvasSurface: s}}, {width: 400, height: 400});"
      "_creatorUI.updateNode(img._id, 'src', {canvasSurface: s});");
  // Taking the same surface twice still follows it, and a single refresh updates the picture.
  run("paint(s, 40, 20, 1, '#0000ff'); _creatorUI.refreshCanvasSurface(s);");
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 0, 0, 255));
  // A node that moved on to another source no longer follows the surface.
  run("_creatorUI.updateNode(img._id, 'src', {canvasSurface: paint(0, 40, 20, 1, '#00ff00')});");
  // Once img has a new source, refreshes of the old surface s no longer reach it, so the green
  // stays.
  run("paint(s, 40, 20, 1, '#ff0000'); _creatorUI.refreshCanvasSurface(s);");
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 0, 255, 0));
}

TEST_F(ImageNodeTest, UpdatesOfOtherKeysChangeNothing) {
  run("var img = box({type: 'image', _src: {canvasSurface: paint(0, 40, 20, 1, '#ff0000')}}, {width: 400, "
      "height: 400});"
      "_creatorUI.updateNode(img._id, 'source', {canvasSurface: paint(0, 80, 80, 1, '#0000ff')});"
      "_creatorUI.updateNode(img._id, 'text', 'hello');");
  // Only the 'src' key changes the picture. The 'source' and 'text' updates leave the 40 × 20 red
  // picture as it was.
  EXPECT_EQ(frameOf("img"), pv::Rect(0, 0, 40, 20));
  EXPECT_TRUE(pixelNear(shot(), 110, 110, 255, 0, 0));
}

}  // namespace
}  // namespace vantrel::testing
