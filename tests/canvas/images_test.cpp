// Drawing surfaces into surfaces, loading images and SVG, encoding, straight pixels.

#include "canvas_test_support.h"

#include "canvas/image_codec.h"

namespace vantrel::canvas::testing {
namespace {

// A 4 × 4 pixel surface with four coloured 2 × 2 quarters: red, green / blue, white.
int64_t quarters(Canvas& canvas, double scale = 1) {
  // Each quarter is 2 pixels on a side whatever the scale: at scale 2 the side is 1 point, the
  // surface 2 × 2 points and 4 × 4 pixels.
  const auto q = static_cast<float>(2 / scale);  // a quarter's side in points
  Stream s;
  s.fillStyle("red").fillRect(0, 0, q, q).fillStyle("#00ff00").fillRect(q, 0, q, q);
  s.fillStyle("blue").fillRect(0, q, q, q).fillStyle("white").fillRect(q, q, q, q);
  // Surface id 0 makes a new surface, whose id is returned.
  return canvas.rasterize(0, 4 / scale, 4 / scale, scale, s.view());
}

TEST(CanvasImages, DrawImageCropsInSourcePixelsAndScales) {
  Canvas canvas;
  const int64_t source = quarters(canvas);
  Stream s;
  // The green quarter, scaled to 20 × 20 points at (0, 0); the whole image at (30, 0) in 8 × 8.
  s.op(Op::drawImage, {static_cast<float>(source), 2, 0, 2, 2, 0, 0, 20, 20});
  s.op(Op::drawImage, {static_cast<float>(source), 0, 0, 4, 4, 30, 0, 8, 8});
  const int64_t id = canvas.rasterize(0, 40, 20, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 1, 1), kGreen));
  EXPECT_TRUE(near(pixelAt(canvas, id, 10, 10), kGreen));
  EXPECT_TRUE(near(pixelAt(canvas, id, 19, 19), kGreen));
  // Pixel 21 lies past the 20-point destination, so nothing reaches it.
  EXPECT_TRUE(near(pixelAt(canvas, id, 21, 10), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 31, 1), kRed));
  // Drawn 8 × 8, each quarter is 4 × 4 points, so (36, 6) falls in the lower right, white quarter.
  EXPECT_TRUE(near(pixelAt(canvas, id, 36, 6), Pixel{255, 255, 255, 255}));
}

TEST(CanvasImages, ASurfaceAtScaleTwoHasTwiceThePixels) {
  Canvas canvas;
  const int64_t source = quarters(canvas, 2);  // 2 × 2 points, 4 × 4 pixels
  Stream s;
  // The crop is in source pixels, not points: (0, 2, 2, 2) is the lower left quarter of the 4 ×
  // 4-pixel source, although the source is only 2 points high.
  s.op(Op::drawImage, {static_cast<float>(source), 0, 2, 2, 2, 0, 0, 10, 10});  // the blue quarter
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), kBlue));
}

TEST(CanvasImages, CropsOutsideTheImageAreCutOrSkipped) {
  Canvas canvas;
  const int64_t source = quarters(canvas);
  Stream s;
  // A crop starting at (10, 10) misses the 4 × 4 source entirely.
  s.op(Op::drawImage, {static_cast<float>(source), 10, 10, 5, 5, 0, 0, 10, 10});  // nothing left
  s.op(Op::drawImage, {static_cast<float>(source), 0, 0, 0, 4, 0, 0, 10, 10});    // empty
  s.op(Op::drawImage, {99, 0, 0, 4, 4, 0, 0, 10, 10});                             // unknown surface
  // The crop from (-2, -2) overlaps the source only in its red top-left quarter.
  s.op(Op::drawImage, {static_cast<float>(source), -2, -2, 4, 4, 10, 0, 10, 10});  // cut to the red quarter
  const int64_t id = canvas.rasterize(0, 20, 10, 1, s.view());
  // Threshold 0 counts any ink, so not even a faint edge of the three skipped draws may reach the
  // left half.
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 10, 10, 0), 0);
  EXPECT_TRUE(near(pixelAt(canvas, id, 15, 5), kRed));
}

TEST(CanvasImages, DrawImageAppliesGlobalAlphaAndKeepsThePath) {
  Canvas canvas;
  const int64_t source = quarters(canvas);
  Stream s;
  // The blue rectangle is put on the path before drawImage; filling it afterwards shows that
  // drawImage left the path as it was.
  s.fillStyle("blue").op(Op::rect, {30, 0, 5, 5}).op(Op::globalAlpha, {0.5f});
  s.op(Op::drawImage, {static_cast<float>(source), 0, 0, 2, 2, 0, 0, 10, 10});
  // Alpha goes back to 1 before the fill, so the blue rectangle is expected opaque.
  s.op(Op::globalAlpha, {1}).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 40, 10, 1, s.view());
  // Global alpha 0.5 reaches the drawn image: its red quarter comes out with alpha 128.
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), Pixel{255, 0, 0, 128}, 2));
  EXPECT_TRUE(near(pixelAt(canvas, id, 32, 2), kBlue));
}

TEST(CanvasImages, DrawingASurfaceIntoItselfUsesItsPreviousPicture) {
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 10, 10);
  ASSERT_EQ(canvas.rasterize(0, 20, 10, 1, red.view()), 1);
  Stream copy;
  copy.op(Op::drawImage, {1, 0, 0, 10, 10, 10, 0, 10, 10});
  // Rasterizing into id 1 redraws that surface and keeps its id; the new picture starts clear
  // while drawImage of surface 1 still reads the red picture from before.
  ASSERT_EQ(canvas.rasterize(1, 20, 10, 1, copy.view()), 1);
  EXPECT_TRUE(near(pixelAt(canvas, 1, 5, 5), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, 1, 15, 5), kRed));
}

TEST(CanvasImages, LoadSvgAtItsOwnSize) {
  Canvas canvas;
  std::optional<LoadedSurface> loaded = canvas.loadSvg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="12" height="24" fill="#0000ff"/></svg>)");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->id, 1);
  EXPECT_EQ(loaded->width, 24);
  EXPECT_EQ(loaded->height, 24);
  EXPECT_TRUE(near(pixelAt(canvas, 1, 5, 12), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, 1, 18, 12), kClear));
  EXPECT_EQ(canvas.surfaces().find(1)->scale, 1);
  EXPECT_EQ(canvas.surfaceImage(1)->width, 24);
  EXPECT_FALSE(canvas.loadSvg("no svg here"));
  EXPECT_FALSE(canvas.loadSvg(""));
  // An SVG with zero width is refused like text that is no SVG at all.
  EXPECT_FALSE(canvas.loadSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="24"/>)"));
  EXPECT_EQ(canvas.surfaces().nextId(), 2);  // failures issue no id
}

TEST(CanvasImages, PngAgainstJpegOutput) {
  Canvas canvas;
  const int64_t source = quarters(canvas);
  Stream s;
  s.op(Op::drawImage, {static_cast<float>(source), 0, 0, 4, 4, 0, 0, 64, 64});
  const int64_t id = canvas.rasterize(0, 64, 64, 1, s.view());
  // Each mime type is encoded separately so the three results can be compared byte for byte.
  std::optional<std::vector<uint8_t>> png = canvas.encode(id, "image/png");
  std::optional<std::vector<uint8_t>> jpg = canvas.encode(id, "image/jpg");
  std::optional<std::vector<uint8_t>> jpeg = canvas.encode(id, "image/jpeg");
  ASSERT_TRUE(png && jpg && jpeg);
  const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G'};
  EXPECT_TRUE(std::equal(pngSignature, pngSignature + 4, png->begin()));
  EXPECT_EQ(*jpg, *png);  // only "image/jpeg" gives JPEG
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  EXPECT_FALSE(canvas.encode(99, "image/png"));

  // Both decode back to the picture: PNG exactly, JPEG closely.
  std::optional<LoadedSurface> fromPng = canvas.loadEncoded(*png);
  std::optional<LoadedSurface> fromJpeg = canvas.loadEncoded(*jpeg);
  ASSERT_TRUE(fromPng && fromJpeg);
  EXPECT_EQ(fromPng->width, 64);
  EXPECT_EQ(fromJpeg->height, 64);
  // PNG is lossless, so tolerance 0; the JPEG checks below allow 8 per channel for compression
  // error.
  EXPECT_TRUE(near(pixelAt(canvas, fromPng->id, 8, 8), kRed, 0));
  EXPECT_TRUE(near(pixelAt(canvas, fromPng->id, 40, 40), Pixel{255, 255, 255, 255}, 0));
  EXPECT_TRUE(near(pixelAt(canvas, fromJpeg->id, 8, 8), kRed, 8));
  EXPECT_TRUE(near(pixelAt(canvas, fromJpeg->id, 40, 8), kGreen, 8));
  EXPECT_TRUE(near(pixelAt(canvas, fromJpeg->id, 8, 40), kBlue, 8));
}

TEST(CanvasImages, TranslucencySurvivesPngAndBecomesBlackInJpeg) {
  Canvas canvas;
  Stream s;
  s.fillStyle("rgba(255, 0, 0, 0.5)").fillRect(0, 0, 16, 16);
  const int64_t id = canvas.rasterize(0, 32, 16, 1, s.view());
  // The dereference relies on encode succeeding for a surface just made.
  std::optional<LoadedSurface> png = canvas.loadEncoded(*canvas.encode(id, "image/png"));
  std::optional<LoadedSurface> jpeg = canvas.loadEncoded(*canvas.encode(id, "image/jpeg"));
  ASSERT_TRUE(png && jpeg);
  EXPECT_TRUE(near(pixelAt(canvas, png->id, 8, 8), Pixel{255, 0, 0, 128}, 2));
  EXPECT_TRUE(near(pixelAt(canvas, png->id, 24, 8), kClear));
  // JPEG keeps no alpha: half-transparent red comes out as opaque red of about half strength, and
  // clear pixels come out black.
  EXPECT_TRUE(near(pixelAt(canvas, jpeg->id, 4, 4), Pixel{128, 0, 0, 255}, 10));
  EXPECT_TRUE(near(pixelAt(canvas, jpeg->id, 28, 4), kBlack, 10));
}

TEST(CanvasImages, StraightRgbaOfTranslucentColours) {
  Canvas canvas;
  Stream s;
  s.fillStyle("#ff000080").fillRect(0, 0, 2, 2).fillStyle("rgba(0, 0, 255, 0.25)").fillRect(2, 0, 2, 2);
  s.fillStyle("#336699").fillRect(0, 2, 2, 2);
  const int64_t id = canvas.rasterize(0, 4, 4, 1, s.view());
  std::optional<StraightPixels> pixels = canvas.straightRGBA(id);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 4);
  EXPECT_EQ(pixels->height, 4);
  // 4 × 4 pixels × 4 bytes = 64 bytes of straight RGBA.
  EXPECT_EQ(pixels->data.size(), 64u);
  const Pixel half = pixelAt(canvas, id, 0, 0);
  EXPECT_EQ(half.a, 128);
  EXPECT_GE(half.r, 250);  // not the premultiplied value near 128
  const Pixel quarter = pixelAt(canvas, id, 2, 0);
  EXPECT_NEAR(quarter.a, 64, 1);
  EXPECT_GE(quarter.b, 248);
  EXPECT_TRUE(near(pixelAt(canvas, id, 0, 2), Pixel{0x33, 0x66, 0x99, 255}, 0));
  EXPECT_TRUE(near(pixelAt(canvas, id, 3, 3), kClear, 0));
  // 42 is an id no surface has, so there are no pixels.
  EXPECT_FALSE(canvas.straightRGBA(42));
}

TEST(CanvasImages, BytesThatAreNoImageAndOversizedImagesAreRefused) {
  Canvas canvas;
  const std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(canvas.loadEncoded(junk));
  // Empty input is refused as well as junk bytes.
  EXPECT_FALSE(canvas.loadEncoded({}));
  // A real PNG whose header claims 100000 × 4 pixels.
  Stream s;
  s.fillStyle("red").fillRect(0, 0, 4, 4);
  // The dereference relies on encoding a fresh surface succeeding; the bytes are then edited in
  // place.
  std::vector<uint8_t> png = *canvas.encode(canvas.rasterize(0, 4, 4, 1, s.view()), "image/png");
  ASSERT_GT(png.size(), 24u);
  // Bytes 16 to 19 of a PNG file are the big-endian width field of its IHDR header, right after
  // the signature and the chunk's length and type.
  png[16] = 0x00;
  png[17] = 0x01;
  png[18] = 0x86;
  png[19] = 0xA0;
  EXPECT_FALSE(canvas.loadEncoded(png));
  // The codec's decodeImage is checked on its own, so the refusal does not depend on Canvas alone.
  EXPECT_FALSE(decodeImage(png));
}

}  // namespace
}  // namespace vantrel::canvas::testing
