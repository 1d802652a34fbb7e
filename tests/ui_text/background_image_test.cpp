// Background images from the byte store and from the test server, with their size modes.

#include "ui_store_fixture.h"

#include "test_server.h"

#include "canvas/canvas_bitmap.h"
#include "canvas/image_codec.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// A 40 x 20 PNG, left half of one colour and right half of another.
std::vector<std::uint8_t> twoColourPng(std::uint32_t left, std::uint32_t right) {
  // Each fill takes 0xRRGGBB and splits it into channels; for example, 0xff0000 becomes (1, 0, 0).
  // The left rectangle covers x 0 to 20 and the right one x 20 to 40.
  canvas::BitmapPtr bitmap = canvas::makeBitmap(40, 20);
  cairo_t* cr = cairo_create(bitmap.get());
  auto fill = [&](std::uint32_t c, double x) {
    cairo_set_source_rgb(cr, (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
    cairo_rectangle(cr, x, 0, 20, 20);
    cairo_fill(cr);
  };
  fill(left, 0);
  fill(right, 20);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.get());
  return *canvas::encodePng(bitmap.get());
}

// Builds a reply with the given status and a copy of the body bytes.
HttpReply reply(int status, const std::vector<std::uint8_t>& body) {
  HttpReply answer;
  answer.status = status;
  answer.body.assign(body.begin(), body.end());
  return answer;
}

class BackgroundImageTest : public UIStoreTest {
 protected:
  // A 200 x 200 box at (100, 100) on a white screen.
  void box(const std::string& style) {
    // Object.assign lays the caller's style over the defaults, so the box spans x and y from 100
    // to 300 unless the style overrides them.
    run("var box = {type: 'view', _style: Object.assign({position: 'absolute', left: 100, top: 100, width: 200, "
        "height: 200}, " + style + ")};"
        "ui.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: [box]});");
  }
  // Finds the box's node by the _id the script object received when the screen opened.
  pv::View& boxView() { return CreatorUIStore::getNode(static_cast<std::uint64_t>(number("box._id")))->view(); }
  bool waitFor(const std::function<bool()>& done) {
    // Runs the main loop until done returns true or 10 seconds pass, and returns whether done
    // became true.
    return platform::pumpMainLoopUntil(done, std::chrono::seconds(10));
  }
};

// With contain, the 40 x 20 image scales to 200 x 100, centred at y 150 to 250. So x 150 is red, x
// 250 is blue, and y 120 falls in the white band above.
TEST_F(BackgroundImageTest, FromABufferAtOnce) {
  const std::int64_t id = Buffers::putBuffer(twoColourPng(0xff0000, 0x0000ff));
  box("{backgroundImage: 'id:" + std::to_string(id) + "', backgroundSize: 'contain'}");
  ASSERT_FALSE(boxView().layer().contents().isNull());
  EXPECT_EQ(boxView().layer().contentsGravity(), pv::ContentsGravity::ResizeAspect);
  pv::Image image = render();
  EXPECT_TRUE(pixelNear(image, 150, 200, 255, 0, 0));
  EXPECT_TRUE(pixelNear(image, 250, 200, 0, 0, 255));
  EXPECT_TRUE(pixelNear(image, 200, 120, 255, 255, 255)) << "contain leaves bands";

  // Only some words change the gravity: 'auto' keeps ResizeAspect, while 'tile' gives
  // ResizeAspectFill.
  run("ui.updateStyle(box._id, 'backgroundSize', 'auto');");
  EXPECT_EQ(boxView().layer().contentsGravity(), pv::ContentsGravity::ResizeAspect) << "other words change nothing";
  run("ui.updateStyle(box._id, 'backgroundSize', 'tile');");
  EXPECT_EQ(boxView().layer().contentsGravity(), pv::ContentsGravity::ResizeAspectFill);

  // An id with no stored buffer keeps the current picture, while an empty value clears it.
  run("ui.updateStyle(box._id, 'backgroundImage', 'id:999999');");
  EXPECT_FALSE(boxView().layer().contents().isNull()) << "an unknown id changes nothing";
  run("ui.updateStyle(box._id, 'backgroundImage', '');");
  EXPECT_TRUE(boxView().layer().contents().isNull());
}

TEST_F(BackgroundImageTest, FromTheServer) {
  TestServer server;
  const std::vector<std::uint8_t> png = twoColourPng(0x00ff00, 0x00ff00);
  server.route("/green.png", reply(200, png));
  // The 404 reply carries valid PNG bytes, so the test shows that the status alone decides whether
  // the picture is used.
  server.route("/missing.png", reply(404, png));
  box("{backgroundImage: '" + server.url("/missing.png") + "'}");
  waitFor([&] { return server.requests().size() >= 1; });
  pump();
  EXPECT_TRUE(boxView().layer().contents().isNull()) << "only 2xx replies are shown";

  run("ui.updateStyle(box._id, 'backgroundImage', '" + server.url("/green.png") + "');");
  ASSERT_TRUE(waitFor([&] { return !boxView().layer().contents().isNull(); }));
  EXPECT_TRUE(pixelNear(render(), 200, 200, 0, 255, 0));
}

// The server reply is delayed 300 ms, and the buffer image is set after the request. Blue still
// showing after two seconds shows that the later style wins over the earlier request.
TEST_F(BackgroundImageTest, StaleRepliesAreDropped) {
  TestServer server;
  const std::vector<std::uint8_t> slow = twoColourPng(0xff0000, 0xff0000);
  HttpReply late = reply(200, slow);
  late.delayBeforeHeaders = std::chrono::milliseconds(300);
  server.route("/slow.png", late);
  box("{backgroundImage: '" + server.url("/slow.png") + "'}");
  const std::int64_t id = Buffers::putBuffer(twoColourPng(0x0000ff, 0x0000ff));
  run("ui.updateStyle(box._id, 'backgroundImage', 'id:" + std::to_string(id) + "');");
  ASSERT_TRUE(waitFor([&] { return server.requests().size() >= 1; }));
  // Give the slow reply time to arrive and be dropped.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::seconds(2));
  pump();
  EXPECT_TRUE(pixelNear(render(), 200, 200, 0, 0, 255)) << "the buffer picture stays";
}

TEST_F(BackgroundImageTest, OnlyHttpAndHttps) {
  // Neither a file URL nor text that is not a URL puts a picture on the layer.
  box("{backgroundImage: 'file:///etc/passwd'}");
  pump();
  EXPECT_TRUE(boxView().layer().contents().isNull());
  run("ui.updateStyle(box._id, 'backgroundImage', 'not a url at all');");
  EXPECT_TRUE(boxView().layer().contents().isNull());
}

}  // namespace
}  // namespace vantrel::testing
