// Scripts draw through `_creatorCanvas` in a real engine; the test reads the pixels the other
// subsystems would get.

#include "bridges/creator_canvas_handler.h"
#include "engine/animation_manager.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cmath>
#include <memory>
#include <string>

namespace vantrel {
namespace {

// Each test gets a fresh VantrelEngine, so the canvas handler issues surface ids from 1 and the
// ids the tests expect are counted from that start.
class CanvasBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<VantrelEngine>();
    // With the display link stopped, no animation frames run during a test; only the scripts the
    // test evaluates draw.
    engine->animationManager().stopDisplayLink();
  }
  void TearDown() override {
    engine.reset();
    // After the engine is gone, up to 20 rounds of the GLib main loop handle work it left queued;
    // the bound keeps a source that keeps re-arming from hanging teardown.
    for (int i = 0; i < 20 && g_main_context_pending(nullptr); ++i) platform::pumpMainLoop();
  }

  double number(const std::string& code) {
    JSValueRef value = evaluateScript(engine->currentContext(), code);
    // A null result from evaluateScript becomes NaN, so an id compared with it fails the assertion
    // instead of reading a value that does not exist.
    return value == nullptr ? std::nan("") : JSValueToNumber(engine->currentContext(), value, nullptr);
  }
  std::string text(const std::string& code) {
    JSValueRef value = evaluateScript(engine->currentContext(), code);
    return value == nullptr ? "<exception>" : toText(engine->currentContext(), value);
  }

  // Straight RGBA of one pixel, as "r,g,b,a".
  std::string pixel(int64_t id, int x, int y) {
    std::optional<canvas::StraightPixels> pixels = engine->creatorCanvasHandler().straightRGBA(id);
    if (!pixels || x >= pixels->width || y >= pixels->height) return "none";
    // Row-major offset with four bytes per pixel: on a 40-pixel-wide surface, pixel (19, 19)
    // starts at byte (19 × 40 + 19) × 4 = 3116.
    const uint8_t* p = pixels->data.data() + (static_cast<size_t>(y) * static_cast<size_t>(pixels->width) + static_cast<size_t>(x)) * 4;
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
  }

  std::unique_ptr<VantrelEngine> engine;
};

TEST_F(CanvasBridge, TheEnginesHandlerStartsEmpty) {
  // No surface has been made yet, so the next id is still the first one.
  EXPECT_EQ(engine->creatorCanvasHandler().nextSurfaceId(), 1);
  EXPECT_EQ(text("typeof _creatorCanvas.rasterize + typeof _creatorCanvas.destroySurface"), "functionfunction");
}

TEST_F(CanvasBridge, RedSquareAtScaleTwo) {
  // Surface id 0 asks for a new surface; 20 × 20 points at scale 2 is 40 × 40 pixels, so the
  // 10-point square covers pixels 0 to 19 and pixel 20 is the first clear one.
  const double id = number("var c = new Float32Array([6, 0, 25, 0, 0, 10, 10]);"
                           "_creatorCanvas.rasterize(0, 20, 20, 2, c, c.length, ['#ff0000'])");
  ASSERT_EQ(id, 1);
  EXPECT_EQ(pixel(1, 0, 0), "255,0,0,255");
  EXPECT_EQ(pixel(1, 19, 19), "255,0,0,255");
  EXPECT_EQ(pixel(1, 20, 20), "0,0,0,0");
  EXPECT_EQ(pixel(1, 39, 39), "0,0,0,0");
  std::shared_ptr<const canvas::CanvasImage> image = engine->creatorCanvasHandler().surfaceImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 20);
  // width is in points and pixelWidth in pixels: 20 points × scale 2 = 40.
  EXPECT_EQ(image->pixelWidth(), 40);
}

TEST_F(CanvasBridge, StraightRgbaOfATranslucentFill) {
  ASSERT_EQ(number("var c = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
                   "_creatorCanvas.rasterize(0, 4, 4, 1, c, c.length, ['rgba(255, 0, 0, 0.5)'])"),
            1);
  // Straight, not premultiplied: alpha 0.5 × 255 rounds to 128 while red stays 255 rather than
  // 128.
  EXPECT_EQ(pixel(1, 1, 1), "255,0,0,128");
}

TEST_F(CanvasBridge, LoadedSvgDrawnCroppedIntoAnotherSurface) {
  // The script reads `loaded` right after the call, so the expected id holds only if the success
  // callback has run by the end of the same script.
  const double svg = number(
      "var loaded = 0;"
      "_creatorCanvas.loadImage('<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
      "<rect width=\"10\" height=\"10\" fill=\"#0000ff\"/><rect x=\"10\" width=\"10\" height=\"10\" fill=\"#00ff00\"/></svg>',"
      " -1, function (id) { loaded = id; }, function () {}); loaded");
  ASSERT_EQ(svg, 1);
  // The green half, scaled up into 30 × 30 points at (5, 5).
  const double id = number("var c = new Float32Array([30, 1, 10, 0, 10, 10, 5, 5, 30, 30]);"
                           "_creatorCanvas.rasterize(0, 40, 40, 1, c, c.length, [])");
  // The loaded SVG took id 1, so the surface drawn into it is the second one.
  ASSERT_EQ(id, 2);
  EXPECT_EQ(pixel(2, 20, 20), "0,255,0,255");
  EXPECT_EQ(pixel(2, 6, 6), "0,255,0,255");
  EXPECT_EQ(pixel(2, 2, 2), "0,0,0,0");
  EXPECT_EQ(pixel(2, 37, 37), "0,0,0,0");
}

TEST_F(CanvasBridge, TextDrawnThroughTheBridge) {
  const double id = number(
      "var c = new Float32Array([6, 0, 11, 1, 12, 1, 13, 1, 28, 2, 50, 10]);"
      "_creatorCanvas.rasterize(0, 100, 60, 1, c, c.length, ['blue', 'bold 30px DejaVu Sans', 'HH'])");
  ASSERT_EQ(id, 1);
  std::optional<canvas::StraightPixels> pixels = engine->creatorCanvasHandler().straightRGBA(1);
  ASSERT_TRUE(pixels);
  // Bounding box of the inked pixels; the sentinels 1000 and -1 stay when nothing is inked, which
  // the centre and width checks below then fail.
  int left = 1000, right = -1, top = 1000;
  for (int y = 0; y < pixels->height; ++y) {
    for (int x = 0; x < pixels->width; ++x) {
      // The row stride 100 is the rasterize width, valid because the surface is at scale 1.
      const uint8_t* p = pixels->data.data() + (static_cast<size_t>(y) * 100 + static_cast<size_t>(x)) * 4;
      // Only pixels at least half opaque count as ink, so faint antialiased edges neither widen
      // the box nor have to be blue.
      if (p[3] < 128) continue;
      EXPECT_GT(p[2], 200);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
    }
  }
  // The first element of measureText's result is the advance width of the string in this font.
  const double width = number("_creatorCanvas.measureText('HH', 'bold 30px DejaVu Sans')[0]");
  // Centred on x = 50; the top of the font's ascent at y = 10.
  EXPECT_NEAR((left + right) / 2.0, 50, 2);
  EXPECT_NEAR(right - left, width, 10);  // ink lies inside the advance, by the side bearings
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 18);
}

TEST_F(CanvasBridge, ToFileStoresEncodedBytes) {
  number("var c = new Float32Array([6, 0, 25, 0, 0, 10, 10]); _creatorCanvas.rasterize(0, 10, 10, 1, c, 7, ['red'])");
  // The success callback receives the buffer id and the byte count; `out` holds the id only if the
  // callback ran before the script ended.
  const double pngId = number("var out = -1; _creatorCanvas.toFile(1, 'image/png', function (id, n) { out = id; }, function () {}); out");
  const double jpegId = number("out = -1; _creatorCanvas.toFile(1, 'image/jpeg', function (id, n) { out = id; }, function () {}); out");
  // Buffers::get fetches the stored bytes by the id toFile reported.
  std::optional<std::vector<uint8_t>> png = Buffers::get(static_cast<int64_t>(pngId));
  std::optional<std::vector<uint8_t>> jpeg = Buffers::get(static_cast<int64_t>(jpegId));
  ASSERT_TRUE(png && jpeg);
  // The second byte of a PNG signature is 'P'; a JPEG starts with the marker bytes FF D8.
  EXPECT_EQ((*png)[1], 'P');
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  // The callback's second argument is compared with the stored size, so it must be the byte count
  // of the same encoding.
  EXPECT_EQ(number("var n = -1; _creatorCanvas.toFile(1, 'image/png', function (id, bytes) { n = bytes; }, function () {}); n"),
            static_cast<double>(png->size()));
}

TEST_F(CanvasBridge, SurfacesOutliveTheirWorld) {
  number("var c = new Float32Array([6, 0, 25, 0, 0, 10, 10]); _creatorCanvas.rasterize(0, 10, 10, 1, c, 7, ['red'])");
  // openLauncher moves the engine to another script world; the pumped main loop lets that switch
  // finish before the old surface is read.
  engine->openLauncher();
  for (int i = 0; i < 20 && g_main_context_pending(nullptr); ++i) platform::pumpMainLoop();
  EXPECT_EQ(pixel(1, 5, 5), "255,0,0,255");
  // In the new world the surface from the old one can still be snapshotted, and the copy takes the
  // next id, 2.
  EXPECT_EQ(number("_creatorCanvas.snapshot(1)"), 2);
}

}  // namespace
}  // namespace vantrel
