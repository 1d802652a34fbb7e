// Textures from buffers (settled before the call returns) and from canvas surfaces.
#include "bridge_2d_world.h"

#include <cairo.h>
#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using Bridge2DTextures = Bridge2DWorld;

// Renders a blank ARGB32 image of the given size to PNG in memory. Cairo hands the encoded bytes
// to the lambda in chunks, and each chunk is appended to the string passed as the closure. The
// result is a whole PNG file once the write returns, and the surface is destroyed only after that.
std::string pngBytes(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// load() returns `out` in the same call that starts the load, so 'pending' would come back if
// neither settler ran before createTexture returned. Each expected result therefore shows the
// settler ran synchronously. "true 64 32" means the id was positive and the width and height were
// read from the PNG.
TEST_F(Bridge2DTextures, BuffersResolveOrRejectBeforeTheCallReturns) {
  eval("function load(id) { var out = 'pending';"
       "  _rezazad2o.createTexture(id, function (t, w, h) { out = (t > 0) + ' ' + w + ' ' + h; },"
       "    function (e) { out = (e instanceof Error) + ' ' + e.message; });"
       "  return out; }");
  // Each stored buffer's id is turned into text so it can be spliced into the script as a number
  // literal.
  const std::string png = std::to_string(store(pngBytes(64, 32)));
  const std::string textFile = std::to_string(store("just some text\n"));
  struct Case {
    std::string id;
    std::string result;
    std::string printed;
  };
  // A text buffer is found but fails to decode, so nothing is printed. Ids that are not whole
  // numbers ("NaN", "1.5", "'x'") appear as -1 in the stale line. A negative integer such as -3
  // appears as itself. Every rejection passes an Error, hence the leading "true".
  const Case cases[] = {
      {png, "true 64 32", ""},
      {textFile, "true creator-2d: texture decode failed", ""},
      {"987654321", "true creator-2d: texture buffer not found", "[Buffers] createTexture: stale id 987654321\n"},
      {"NaN", "true creator-2d: texture buffer not found", "[Buffers] createTexture: stale id -1\n"},
      {"1.5", "true creator-2d: texture buffer not found", "[Buffers] createTexture: stale id -1\n"},
      {"-3", "true creator-2d: texture buffer not found", "[Buffers] createTexture: stale id -3\n"},
      {"'x'", "true creator-2d: texture buffer not found", "[Buffers] createTexture: stale id -1\n"},
  };
  for (const Case& c : cases) {
    std::string result;
    // printedBy captures what is printed while the lambda runs, and the lambda also stores the
    // script's result. Streaming c.id labels whichever case fails.
    EXPECT_EQ(printedBy([&] { result = text("load(" + c.id + ")"); }), c.printed) << c.id;
    EXPECT_EQ(result, c.result) << c.id;
  }
  // Settlers that are not functions are skipped; the stale line still shows.
  EXPECT_EQ(printedBy([&] { eval("_rezazad2o.createTexture(55555555, 1, 2); _rezazad2o.createTexture(" + png + ");"); }),
            "[Buffers] createTexture: stale id 55555555\n");
}

// A surface rasterized at 30 x 10 with the fourth argument at 2 gives a 60 x 20 texture, so the
// texture's size is the surface's size times that factor.
TEST_F(Bridge2DTextures, CanvasSurfacesBecomeTexturesAtTheirPixelSize) {
  const double surface = number("_creatorCanvas.rasterize(0, 30, 10, 2, new Float32Array(0), 0)");
  ASSERT_GT(surface, 0);
  // The id is cast to an integer first because std::to_string of a double would write "N.000000"
  // into the script.
  const std::string s = std::to_string(static_cast<int64_t>(surface));
  // `var t` stays in the script world, so the later evals can reuse the same texture.
  EXPECT_EQ(text("var t = _rezazad2o.createTextureFromCanvas(" + s + ");"
                 "(t > 0) + ' ' + _rezazad2o.getTextureWidth(t) + ' ' + _rezazad2o.getTextureHeight(t)"),
            "true 60 20");
  // An 8 x 4 surface with factor 1 is 8 x 4 pixels. Updating t from it replaces t's size outright.
  const double bigger = number("_creatorCanvas.rasterize(0, 8, 4, 1, new Float32Array(0), 0)");
  const std::string b = std::to_string(static_cast<int64_t>(bigger));
  EXPECT_EQ(text("_rezazad2o.updateTextureFromCanvas(t, " + b + ");"
                 "_rezazad2o.getTextureWidth(t) + ' ' + _rezazad2o.getTextureHeight(t)"),
            "8 4");
  // Unknown surfaces: 0, and nothing changes.
  EXPECT_EQ(text("_rezazad2o.updateTextureFromCanvas(t, 99999); _rezazad2o.updateTextureFromCanvas(t, 0.5);"
                 "_rezazad2o.createTextureFromCanvas(99999) + ' ' + _rezazad2o.createTextureFromCanvas(NaN) + ' ' +"
                 "_rezazad2o.getTextureWidth(t)"),
            "0 0 8");
}

}  // namespace
}  // namespace vantrel::testing
