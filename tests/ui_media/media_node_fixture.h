#pragma once
// Image and video nodes built by scripts through the real `_creatorUI`, `_creatorCanvas` and
// `_creatorUtils` bridges, hosted in the 800 x 600 offscreen root; pixels are read back from
// the PNG the root writes, as a user would see them.

#include "ui_store_fixture.h"

#include "canvas/canvas_bitmap.h"
#include "canvas/image_codec.h"
#include "platform/main_loop.h"
#include "platform/view/png.h"
#include "services/buffers.h"
#include "ui/nodes/node_image.h"
#include "ui/nodes/node_video.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::testing {

class MediaNodeTest : public UIStoreTest {
 protected:
  void SetUp() override {
    UIStoreTest::SetUp();
    // paint(id, w, h, scale, left, right): draws a surface (0 makes a new one) whose left and
    // right halves have the two colours; gives its id.
    run("function paint(id, w, h, scale, left, right) {"
        "  var c = new Float32Array([6, 0, 25, 0, 0, w / 2, h, 6, 1, 25, w / 2, 0, w / 2, h]);"
        "  return _creatorCanvas.rasterize(id, w, h, scale, c, c.length, [left, right || left]); }"
        // box(child, style): a screen holding one absolutely placed box at (100, 100) that holds
        // the child at its top left without stretching it.
        "function box(child, style) {"
        "  var s = {position: 'absolute', left: 100, top: 100, width: 100, height: 100, alignItems: 'flex-start',"
        "           backgroundColor: '#ffffff'};"
        "  for (var k in style || {}) s[k] = style[k];"
        "  var holder = {type: 'view', _style: s, children: [child]};"
        "  _creatorUI.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: [holder]});"
        "  return child; }");
  }

  NodeProtocol* nodeOf(const std::string& expression) {
    return CreatorUIStore::getNode(static_cast<std::uint64_t>(number(expression + "._id")));
  }
  NodeImage* image(const std::string& expression) { return dynamic_cast<NodeImage*>(nodeOf(expression)); }
  NodeVideo* video(const std::string& expression) { return dynamic_cast<NodeVideo*>(nodeOf(expression)); }
  platform::view::Rect frameOf(const std::string& expression) {
    NodeProtocol* node = nodeOf(expression);
    return node ? node->view().frame() : platform::view::Rect(-1, -1, -1, -1);
  }

  // What the root shows, through the PNG it writes.
  platform::view::Image shot() {
    gchar* folder = g_dir_make_tmp("vantrel-ui-media-XXXXXX", nullptr);
    const std::string path = std::string(folder) + "/shot.png";
    std::string error;
    EXPECT_TRUE(root->writePng(path, &error)) << error;
    platform::view::Image image = platform::view::readPng(path);
    g_remove(path.c_str());
    g_rmdir(folder);
    g_free(folder);
    return image;
  }

  static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return platform::pumpMainLoopUntil(done, limit);
  }
  // Lets work in flight (renderings, decodings, flushes) finish for a while.
  static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(300)) {
    platform::pumpMainLoopUntil([] { return false; }, time);
  }

  // A PNG of w x h pixels whose left and right halves have the two colours (0xRRGGBB).
  static std::vector<std::uint8_t> twoColourPng(int w, int h, std::uint32_t left, std::uint32_t right) {
    canvas::BitmapPtr bitmap = canvas::makeBitmap(w, h);
    cairo_t* cr = cairo_create(bitmap.get());
    auto fill = [&](std::uint32_t c, double x) {
      cairo_set_source_rgb(cr, (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
      cairo_rectangle(cr, x, 0, w / 2.0, h);
      cairo_fill(cr);
    };
    fill(left, 0);
    fill(right, w / 2.0);
    cairo_destroy(cr);
    cairo_surface_flush(bitmap.get());
    return *canvas::encodePng(bitmap.get());
  }
  static std::string bufferOf(const std::vector<std::uint8_t>& bytes) {
    return std::to_string(Buffers::putBuffer(bytes));
  }
};

}  // namespace vantrel::testing
