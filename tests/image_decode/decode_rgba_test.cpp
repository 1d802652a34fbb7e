// Straight RGBA pixels out of encoded images; the declared size is judged before any decoding.
#include "platform/image/decode_rgba.h"

#include "canvas/image_codec.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// CAIRO_OPERATOR_SOURCE replaces the surface's pixels with the colour instead of blending over the
// cleared surface, so a partial alpha is kept as given; the caller destroys the surface.
cairo_surface_t* solid(int w, int h, double r, double g, double b, double a) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// A w × h PNG of one colour (straight alpha in the file).
std::vector<uint8_t> png(int w, int h, double r, double g, double b, double a) {
  cairo_surface_t* surface = solid(w, h, r, g, b, a);
  std::vector<uint8_t> bytes;
  // Cairo hands the encoded PNG over in pieces, and the callback appends each piece to the vector
  // passed as closure.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                            data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// The PNG signature and a header chunk declaring w × h, with no pixel data behind it.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
  // The 8-byte signature, then the 4-byte chunk length 13 and the chunk type, then the sides.
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h}) {
    // Each side is written most significant byte first, e.g. 4000 becomes 0, 0, 15, 160.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

std::vector<uint8_t> jpeg(int w, int h) {
  cairo_surface_t* surface = solid(w, h, 0, 0, 1, 1);
  // A failed encode gives an empty vector, which the ASSERT_FALSE on empty bytes in the first test
  // catches.
  std::optional<std::vector<uint8_t>> bytes = vantrel::canvas::encodeJpeg(surface);
  cairo_surface_destroy(surface);
  return bytes.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A Radiance HDR header for w × h, then `pixels` as they stand.
std::vector<uint8_t> hdr(int w, int h, const std::vector<uint8_t>& pixels) {
  // The height comes before the width on the resolution line, e.g. hdr(3, 2, ...) writes "-Y 2 +X
  // 3".
  std::vector<uint8_t> bytes = bytesOf("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) +
                                       " +X " + std::to_string(w) + "\n");
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

// Flat RGBE pixels of one colour: w × h of (r, g, b, exponent).
std::vector<uint8_t> flatRgbe(int count) {
  // Four bytes a pixel, so flatRgbe(6) is 24 bytes and fills a 3 × 2 image exactly.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < count; ++i) pixels.insert(pixels.end(), {128, 64, 32, 128});
  return pixels;
}

// One run-length coded scanline of width w: each channel one run of w equal values (w ≤ 127).
std::vector<uint8_t> codedRow(int w) {
  // A 4-byte row header and then one two-byte run for each of the four channels, so every row is
  // 12 bytes whatever w is.
  std::vector<uint8_t> row = {2, 2, 0, static_cast<uint8_t>(w)};
  for (uint8_t value : {128, 64, 32, 128}) row.insert(row.end(), {static_cast<uint8_t>(128 + w), value});
  return row;
}

// A 24-bit BMP of 1 × 1.
std::vector<uint8_t> bmp() {
  std::vector<uint8_t> b = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                            1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 255, 0};
  return b;
}

// A 1 × 1 GIF.
std::vector<uint8_t> gif() {
  return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0, 0, 0, ',', 0, 0, 0, 0,
          1,   0,   1,   0,   0,   2,   2,   'D', 1, 0, ';'};
}

// An uncompressed true-colour TGA of 2 × 1.
std::vector<uint8_t> tga() {
  return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 255, 0, 0, 0, 255, 0};
}

// A PNM of 2 × 2 with 8 or 16 bits a sample (the 16-bit reader reads past its buffer).
std::vector<uint8_t> pnm(bool sixteenBits) {
  // Two by two pixels of three samples gives 12 bytes at 8 bits and 24 at 16, all filled with
  // 0x7F.
  std::vector<uint8_t> bytes = bytesOf(sixteenBits ? "P6\n2 2\n65535\n" : "P6\n2 2\n255\n");
  bytes.resize(bytes.size() + (sixteenBits ? 24 : 12), 0x7F);
  return bytes;
}

TEST(DecodeRGBA, ReadsPngJpegAndHdrOnly) {
  std::vector<uint8_t> coded;
  // Three rows of 12 bytes, 36 in all, for the 9 × 3 run-length case.
  for (int row = 0; row < 3; ++row) {
    const std::vector<uint8_t> line = codedRow(9);
    coded.insert(coded.end(), line.begin(), line.end());
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int width, height;  // 0: refused
  };
  const Case cases[] = {
      {"PNG", png(5, 3, 1, 0, 0, 1), 5, 3},
      {"JPEG", jpeg(6, 2), 6, 2},
      {"flat HDR", hdr(3, 2, flatRgbe(6)), 3, 2},
      {"run-length HDR", hdr(9, 3, coded), 9, 3},
      {"16-bit PNM", pnm(true), 0, 0},
      {"8-bit PNM", pnm(false), 0, 0},
      {"GIF", gif(), 0, 0},
      {"BMP", bmp(), 0, 0},
      {"TGA", tga(), 0, 0},
  };
  // A width of 0 marks a format that must be refused even though its bytes form a valid image.
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const auto decoded = platform::image::decodeRGBA(c.bytes);
    if (c.width == 0) {
      EXPECT_FALSE(decoded) << c.name << " is refused";
      continue;
    }
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->width, c.width) << c.name;
    EXPECT_EQ(decoded->height, c.height) << c.name;
  }
}

TEST(DecodeRGBA, RefusesHdrScanlinesThatAreCutOffOrHoldAnEmptyRun) {
  // Its run-length reader loops for ever on a run of 0, and on the 0 it reads past the end.
  const std::vector<uint8_t> row = codedRow(9);
  // The row header announces width 9, and the single byte after it opens a run of 0.
  std::vector<uint8_t> emptyRun = {2, 2, 0, 9, 0};
  std::vector<uint8_t> twoRows = row;
  twoRows.insert(twoRows.end(), row.begin(), row.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Each case falls short of its declared size: 4 of 2 rows, 9 of 12 bytes, 24 of 36 bytes, 20 of
  // 24 flat bytes, or a resolution line with no newline.
  const Case cases[] = {
      {"cut after the row header", hdr(16, 2, {2, 2, 0, 16})},
      {"cut inside a row", hdr(9, 1, std::vector<uint8_t>(row.begin(), row.end() - 3))},
      {"a row missing", hdr(9, 3, twoRows)},
      {"a run of 0", hdr(9, 1, emptyRun)},
      {"flat pixels cut off", hdr(3, 2, flatRgbe(5))},
      {"no resolution line end", bytesOf("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3")},
  };
  for (const Case& c : cases) EXPECT_FALSE(platform::image::decodeRGBA(c.bytes)) << c.name;
}

TEST(DecodeRGBA, GivesStraightRowsFromTheTop) {
  // Half-transparent red, so straight and premultiplied output differ in the red byte: 255
  // straight against about 128 premultiplied.
  const std::vector<uint8_t> bytes = png(3, 2, 1, 0, 0, 0.5);
  const auto decoded = platform::image::decodeRGBA(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  const uint8_t* p = decoded->pixels.get();
  EXPECT_EQ(p[0], 255) << "straight, not premultiplied";
  EXPECT_EQ(p[1], 0);
  // 0.5 × 255 is 127.5, so either rounding passes.
  EXPECT_NEAR(p[3], 128, 1);
}

TEST(DecodeRGBA, AsksAboutTheDeclaredSizeBeforeDecoding) {
  std::vector<std::pair<int, int>> asked;
  auto refuse = [&](int w, int h) {
    asked.emplace_back(w, h);
    return false;
  };
  // The header-only PNG has no pixels to decode, so a single call with (4000, 3000) shows the size
  // came from the header alone.
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(4000, 3000), refuse));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<int, int>{4000, 3000}));
  const std::vector<uint8_t> bytes = png(5, 4, 0, 0, 1, 1);
  // A complete image is refused too when the check says no, and decodes when it says yes.
  EXPECT_FALSE(platform::image::decodeRGBA(bytes, refuse));
  EXPECT_TRUE(platform::image::decodeRGBA(bytes, [](int, int) { return true; }));
}

TEST(DecodeRGBA, RefusesWhatIsNoImageOrTooLarge) {
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(platform::image::decodeRGBA(text));
  EXPECT_FALSE(platform::image::decodeRGBA({}));
  int calls = 0;
  // The lambda always answers true, so a refusal below can only come from the decoder itself.
  auto count = [&](int, int) { return ++calls > 0; };
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(16385, 1), count));
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(0, 5), count));
  EXPECT_EQ(calls, 0) << "sides beyond the decoder's own limit never reach the caller";
  const std::vector<uint8_t> bytes = png(4, 4, 0, 1, 0, 1);
  // The first 30 bytes keep the signature and the header but cut off everything after them.
  EXPECT_FALSE(platform::image::decodeRGBA(std::span<const uint8_t>(bytes.data(), 30))) << "cut off";
  // With no check passed, a declared 64 × 64 still fails for lack of pixel data.
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(64, 64))) << "a header without pixels";
}

}  // namespace
