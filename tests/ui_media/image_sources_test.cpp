// Where image nodes take their pictures from: URLs from a local server, the byte store, canvas
// surfaces and SVG markup; what each failure leaves; and that only the latest source shows.

#include "media_node_fixture.h"

#include "test_server.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

// Builds a canned server reply. The delay holds back the headers, which keeps a download in flight
// while later sources arrive.
HttpReply reply(int status, const std::vector<std::uint8_t>& body, std::chrono::milliseconds delay = 0ms) {
  HttpReply answer;
  answer.status = status;
  answer.body.assign(body.begin(), body.end());
  answer.delayBeforeHeaders = delay;
  return answer;
}

// The single quotes are part of the text, so it can be spliced straight into script code as a
// string literal. Its 40 x 20 size matches the node, so the blue fills the sampled point.
const char* kBlueSvg =
    "'<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
    "<rect width=\"40\" height=\"20\" fill=\"#0000ff\"/></svg>'";

class ImageSourcesTest : public MediaNodeTest {
 protected:
  // An image node of 40 x 20 points at (100, 100) showing `source`.
  void imageWith(const std::string& source) {
    // `source` is pasted in as script text, so string sources must carry their own quotes. Each
    // call goes through `box`, which opens a new screen in place of the last one.
    run("var img = box({type: 'image', _style: {width: 40, height: 20}, _src: " + source + "});");
  }
  // Changes only the src of the existing node `img`, keeping its style and its place on screen.
  void update(const std::string& source) { run("_creatorUI.updateNode(img._id, 'src', " + source + ");"); }
  // The colour shown in the middle of the node: 'r', 'g', 'b', 'w' (the white box) or '?'.
  char shown() {
    // (120, 110) is 20, 10 inside the node placed at (100, 100), the middle of a 40 x 20 picture.
    // With no picture, the white holder shows there.
    const pv::Image::Pixel p = shot().pixel(120, 110);
    // A channel counts as on above 200 and off below 50. A pixel with any channel in between, such
    // as a blended one, gives '?'.
    const auto on = [](int v) { return v > 200; };
    const auto off = [](int v) { return v < 50; };
    if (on(p.r) && on(p.g) && on(p.b)) return 'w';
    if (on(p.r) && off(p.g) && off(p.b)) return 'r';
    if (off(p.r) && on(p.g) && off(p.b)) return 'g';
    if (off(p.r) && off(p.g) && on(p.b)) return 'b';
    return '?';
  }
  // Pumps the main loop until the colour matches. It returns false once `limit` passes without a
  // match.
  bool showsSoon(char colour, std::chrono::milliseconds limit = 10s) {
    return waitFor([&] { return shown() == colour; }, limit);
  }
};

TEST_F(ImageSourcesTest, EachKindShowsItsPicture) {
  TestServer server;
  server.route("/green.png", reply(200, twoColourPng(40, 20, 0x00ff00, 0x00ff00)));
  // Puts a red PNG in the byte store. The string is its buffer id, spliced into `{_id: ...}`.
  const std::string red = bufferOf(twoColourPng(40, 20, 0xff0000, 0xff0000));
  const struct {
    const char* name;
    std::string source;
    char colour;
  } cases[] = {
      {"a URL", "'" + server.url("/green.png") + "'", 'g'},
      {"bytes", "{_id: " + red + "}", 'r'},
      {"a canvas surface", "{canvasSurface: paint(0, 40, 20, 1, '#0000ff')}", 'b'},
      {"SVG markup", std::string("{svg: ") + kBlueSvg + "}", 'b'},
  };
  // Cases run one after another. Each opens a fresh screen, so no node is carried over between
  // them.
  for (const auto& c : cases) {
    imageWith(c.source);
    EXPECT_TRUE(showsSoon(c.colour)) << c.name;
  }
}

TEST_F(ImageSourcesTest, FailuresLeaveTheNodeAsItWas) {
  TestServer server;
  server.route("/missing.png", reply(404, twoColourPng(40, 20, 0x00ff00, 0x00ff00)));
  server.route("/text", reply(200, std::vector<std::uint8_t>{'h', 'i'}));
  // One byte past `NodeImage::kMaxDownloadBytes`, so size is the only thing that should make this
  // download fail.
  std::vector<std::uint8_t> huge(NodeImage::kMaxDownloadBytes + 1, 0);
  const std::vector<std::uint8_t> png = twoColourPng(40, 20, 0x00ff00, 0x00ff00);
  std::copy(png.begin(), png.end(), huge.begin());  // decodable, but too large to be taken
  server.route("/huge.png", reply(200, huge));
  const std::string text = bufferOf({'n', 'o', 'p', 'e'});
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"an error status", "'" + server.url("/missing.png") + "'"},
      {"bytes that are no image", "'" + server.url("/text") + "'"},
      {"a download beyond 32 MB", "'" + server.url("/huge.png") + "'"},
      {"an unreachable server", "'http://127.0.0.1:1/x.png'"},
      {"not a URL", "'::not a url::'"},
      {"a scheme other than http", "'file:///etc/hostname'"},
      {"an unknown buffer", "{_id: 987654}"},
      {"a buffer id that is not whole", "{_id: 1.5}"},
      {"undecodable bytes", "{_id: " + text + "}"},
      {"SVG that does not parse", "{svg: '<svg'}"},
      {"SVG without a size", "{svg: '<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>'}"},
      {"an unknown canvas surface", "{canvasSurface: 424242}"},
  };
  for (const auto& c : cases) {
    // Each case starts from a red canvas picture. A failure that cleared the node would then show
    // white instead of red.
    imageWith("{canvasSurface: paint(0, 40, 20, 1, '#ff0000')}");
    ASSERT_EQ(shown(), 'r');
    update(c.source);
    // Success here means that nothing changes, so there is no condition to wait for. The loop runs
    // for a fixed time to let downloads and decodings end.
    settle(500ms);
    EXPECT_EQ(shown(), 'r') << c.name;
    // The width staying 40 shows that the failed source did not measure the node again.
    EXPECT_EQ(frameOf("img").width, 40) << c.name;
  }
}

TEST_F(ImageSourcesTest, AnUnknownCanvasSurfaceIsReported) {
  ::testing::internal::CaptureStdout();
  imageWith("{canvasSurface: 4242}");
  // Stdout is read right after the script turn, with no pumping of the main loop, so the message
  // must be printed during the `run` call itself.
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error loading image: canvas surface 4242 not found\n"), std::string::npos) << out;
}

TEST_F(ImageSourcesTest, ValuesThatNameNoSourceShowNothing) {
  // Bytes of a picture, most likely under buffer id 0: an object without "_id" must not show them.
  Buffers::putBuffer(twoColourPng(40, 20, 0x00ff00, 0x00ff00));
  for (const char* source : {"null", "undefined", "42", "{}", "{_id: 'x'}", "[]", "true"}) {
    imageWith("{canvasSurface: paint(0, 40, 20, 1, '#ff0000')}");
    ASSERT_EQ(shown(), 'r');
    update(source);
    // 'w' is the holder's white background. Unlike the failures above, these values drop the red
    // picture rather than keep it.
    EXPECT_EQ(shown(), 'w') << source;
    // This node has no style size inside a 400 x 400 box, so only a picture could give it a size.
    // An all-zero frame means nothing was measured.
    run("var fresh = box({type: 'image', _src: " + std::string(source) + "}, {width: 400, height: 400});");
    EXPECT_EQ(frameOf("fresh"), pv::Rect(0, 0, 0, 0)) << source;
  }
}

TEST_F(ImageSourcesTest, OnlyTheLatestSourceShowsAcrossKinds) {
  TestServer server;
  server.route("/slow-green.png", reply(200, twoColourPng(40, 20, 0x00ff00, 0x00ff00), 400ms));
  const std::string slow = "'" + server.url("/slow-green.png") + "'";
  const std::string red = "{_id: " + bufferOf(twoColourPng(40, 20, 0xff0000, 0xff0000)) + "}";
  const struct {
    const char* name;
    std::vector<std::string> sources;  // given one after the other in one script turn
    char colour;
  } cases[] = {
      {"a slow download, then bytes", {slow, red}, 'r'},
      {"a slow download, then a canvas surface", {slow, "{canvasSurface: paint(0, 40, 20, 1, '#0000ff')}"}, 'b'},
      {"a slow download, then SVG", {slow, std::string("{svg: ") + kBlueSvg + "}"}, 'b'},
      {"SVG, then bytes", {std::string("{svg: ") + kBlueSvg + "}", red}, 'r'},
      {"SVG, then a slow download", {std::string("{svg: ") + kBlueSvg + "}", slow}, 'g'},
      {"two SVG sources", {std::string("{svg: ") + kBlueSvg + "}", "{svg: " + std::string(kBlueSvg) + ", tintColor: '#f00'}"}, 'r'},
      {"a canvas surface, then nothing", {"{canvasSurface: paint(0, 40, 20, 1, '#0000ff')}", "null"}, 'w'},
  };
  for (const auto& c : cases) {
    // Starts with no source, so only this case's sources compete.
    imageWith("null");
    std::string code;
    // All updates are joined into one script, so they run in one turn with no main-loop pumping
    // between them.
    for (const std::string& source : c.sources) code += "_creatorUI.updateNode(img._id, 'src', " + source + ");";
    run(code);
    // 900 ms is well past the 400 ms header delay. A slow download that was not dropped would have
    // finished by then and shown green.
    settle(900ms);
    EXPECT_EQ(shown(), c.colour) << c.name;
  }
}

TEST_F(ImageSourcesTest, ADownloadFinishingAfterTheNodeWentIsDropped) {
  TestServer server;
  server.route("/slow.png", reply(200, twoColourPng(40, 20, 0x00ff00, 0x00ff00), 300ms));
  imageWith("'" + server.url("/slow.png") + "'");
  // Keeping a shared pointer lets the node object outlive `closeScreen`, so its state can still be
  // read afterwards.
  std::shared_ptr<pv::View> kept = nodeOf("img")->viewPtr();
  auto* node = dynamic_cast<NodeImage*>(kept.get());
  run("_creatorUI.closeScreen();");
  ASSERT_FALSE(node->show());
  // Settles past the 300 ms delay, so the reply has arrived before the checks below.
  settle(800ms);
  // Exactly one request means the download was sent once and never retried.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(node->shownPicture().isNull());
}

TEST_F(ImageSourcesTest, TheSvgSizeIsForgottenWithItsMarkup) {
  const std::string red = bufferOf(twoColourPng(10, 10, 0xff0000, 0xff0000));
  // No style size is given and the holder is 400 x 400, so the frame comes only from the SVG's 40
  // x 20.
  run("var img = box({type: 'image', _src: {svg: " + std::string(kBlueSvg) + "}}, {width: 400, height: 400});");
  ASSERT_TRUE(waitFor([&] { return frameOf("img").width == 40; }));
  update("{_id: " + red + "}");
  // Expects the 10 x 10 of the new PNG. A width still at 40 would mean the SVG size outlived its
  // markup.
  EXPECT_EQ(frameOf("img"), pv::Rect(0, 0, 10, 10));
}

}  // namespace
}  // namespace vantrel::testing
