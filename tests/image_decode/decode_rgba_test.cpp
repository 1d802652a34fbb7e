// Straight RGBA pixels out of encoded images; the declared size is judged before any decoding.
#include "platform/image/decode_rgba.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A w × h PNG of one colour (straight alpha in the file).
std::vector<uint8_t> png(int w, int h, double r, double g, double b, double a) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> bytes;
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
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

TEST(DecodeRGBA, GivesStraightRowsFromTheTop) {
  const std::vector<uint8_t> bytes = png(3, 2, 1, 0, 0, 0.5);
  const auto decoded = platform::image::decodeRGBA(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  const uint8_t* p = decoded->pixels.get();
  EXPECT_EQ(p[0], 255) << "straight, not premultiplied";
  EXPECT_EQ(p[1], 0);
  EXPECT_NEAR(p[3], 128, 1);
}

TEST(DecodeRGBA, AsksAboutTheDeclaredSizeBeforeDecoding) {
  std::vector<std::pair<int, int>> asked;
  auto refuse = [&](int w, int h) {
    asked.emplace_back(w, h);
    return false;
  };
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(4000, 3000), refuse));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair<int, int>{4000, 3000}));
  const std::vector<uint8_t> bytes = png(5, 4, 0, 0, 1, 1);
  EXPECT_FALSE(platform::image::decodeRGBA(bytes, refuse));
  EXPECT_TRUE(platform::image::decodeRGBA(bytes, [](int, int) { return true; }));
}

TEST(DecodeRGBA, RefusesWhatIsNoImageOrTooLarge) {
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(platform::image::decodeRGBA(text));
  EXPECT_FALSE(platform::image::decodeRGBA({}));
  int calls = 0;
  auto count = [&](int, int) { return ++calls > 0; };
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(16385, 1), count));
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(0, 5), count));
  EXPECT_EQ(calls, 0) << "sides beyond the decoder's own limit never reach the caller";
  const std::vector<uint8_t> bytes = png(4, 4, 0, 1, 0, 1);
  EXPECT_FALSE(platform::image::decodeRGBA(std::span<const uint8_t>(bytes.data(), 30))) << "cut off";
  EXPECT_FALSE(platform::image::decodeRGBA(pngHeaderOnly(64, 64))) << "a header without pixels";
}

}  // namespace
