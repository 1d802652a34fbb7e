// Video nodes on media players made by scripts, with videos made at test time by GStreamer's
// test sources: measuring before and after the first frame, fits, playback, several nodes on
// one player, and the player or the node going away.

#include "media_node_fixture.h"

#include "media_fixtures.h"
#include "services/resources/vantrel_resources.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

struct Videos {
  ::testing::MediaFixtures base;  // its folder holds the rest
  // 160 x 90 colour bars (light grey, yellow, cyan, green, magenta, red, blue from the left, in the
  // top two thirds), five seconds.
  std::string bars;
  // 64 x 48 moving ball on black, four seconds.
  std::string ball;
  // 32 x 24 pixels that are twice as wide as high.
  std::string widePixels;

  Videos() {
    bars = ::testing::makeMediaFile(base.folder, "bars.avi",
                                    "videotestsrc num-buffers=150 pattern=smpte "
                                    "! video/x-raw,width=160,height=90,framerate=30/1 ! jpegenc quality=100 ! avimux");
    ball = ::testing::makeMediaFile(base.folder, "ball.avi",
                                    "videotestsrc num-buffers=120 pattern=ball motion=sweep "
                                    "! video/x-raw,width=64,height=48,framerate=30/1 ! jpegenc ! avimux");
    widePixels = ::testing::makeMediaFile(
        base.folder, "wide.mkv",
        "videotestsrc num-buffers=10 ! video/x-raw,width=32,height=24,pixel-aspect-ratio=2/1,framerate=30/1 "
        "! jpegenc ! matroskamux");
  }
};

class VideoNodeTest : public MediaNodeTest {
 protected:
  static void SetUpTestSuite() {
    videos = new Videos();
    VantrelResources::registerFolder(videos->base.folder);  // scripts may play what the app ships
  }
  static void TearDownTestSuite() {
    VantrelResources::resetRegistrations();
    delete videos;
  }

  // A player for the video; its id in the script variable `name`.
  void player(const std::string& name, const std::string& uri) {
    run("var " + name + " = _creatorUtils.createVideoPlayer('" + uri + "', function () {});");
    ASSERT_GE(number(name), 0);
  }
  bool hasFrame(const std::string& node) {
    NodeVideo* v = video(node);
    return v && v->frameSequence() > 0;
  }

  static inline Videos* videos = nullptr;
};

TEST_F(VideoNodeTest, MeasuresNothingBeforeItsFirstFrameAndTheFittedVideoAfter) {
  player("p", videos->bars);
  run("var v = box({type: 'video', _playerId: p}, {width: 80, height: 80});");
  EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 0, 0)) << "no frame yet";
  ASSERT_TRUE(waitFor([&] { return frameOf("v").width > 0; }));
  EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 80, 45));

  run("var big = box({type: 'video', _playerId: p}, {width: 400, height: 400});");
  EXPECT_EQ(frameOf("big"), pv::Rect(0, 0, 160, 90)) << "a player that holds a frame sizes a new node at once";
}

TEST_F(VideoNodeTest, PresentationSizeWidensByThePixelAspectRatio) {
  player("p", videos->widePixels);
  run("var v = box({type: 'video', _playerId: p}, {width: 400, height: 400});");
  ASSERT_TRUE(waitFor([&] { return frameOf("v").width > 0; }));
  EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 64, 24));
}

TEST_F(VideoNodeTest, FitsInRenders) {
  player("p", videos->bars);
  // 160 x 90 bars in a 100 x 100 node over a blue background.
  const struct {
    const char* fit;
    int x, y;            // in the node
    int r, g, b;
  } cases[] = {
      {"", 50, 10, 0, 0, 255},           // letterboxed: the band shows the node's background
      {"contain", 50, 90, 0, 0, 255},
      {"scale-down", 50, 10, 0, 0, 255},
      {"", 3, 40, 235, 235, 235},        // the grey first bar at the left edge
      {"fill", 3, 10, 235, 235, 235},    // stretched: bars reach the top
      {"cover", 50, 3, 0, 235, 0},       // filled: the middle (green) bar at the top edge
      {"cover", 3, 50, 235, 235, 0},     // cropped at the sides: the second (yellow) bar at the left edge
  };
  for (const auto& c : cases) {
    run("var v = box({type: 'video', _playerId: p, _style: {width: 100, height: 100, backgroundColor: '#0000ff'" +
        std::string(*c.fit ? ", objectFit: '" + std::string(c.fit) + "'" : "") + "}});");
    ASSERT_TRUE(waitFor([&] { return hasFrame("v"); }));
    EXPECT_TRUE(pixelNear(shot(), 100 + c.x, 100 + c.y, c.r, c.g, c.b, 40))
        << "fit '" << c.fit << "' at " << c.x << "," << c.y;
  }
}

TEST_F(VideoNodeTest, FramesAdvanceWhilePlayingOnEveryNodeOfThePlayer) {
  player("p", videos->ball);
  run("var a = {type: 'video', _playerId: p, _style: {width: 64, height: 48}};"
      "var b = {type: 'video', _playerId: p, _style: {width: 128, height: 96}};"
      "_creatorUI.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: [a, b]});");
  ASSERT_TRUE(waitFor([&] { return hasFrame("a") && hasFrame("b"); }));
  const std::uint64_t first = video("a")->frameSequence();
  const pv::Image before = shot();

  run("_creatorUtils.updateMediaPlayerPlaying(p, true);");
  ASSERT_TRUE(waitFor([&] { return video("a")->frameSequence() > first + 10 && video("b")->frameSequence() > first + 10; }));
  const pv::Image after = shot();
  int changedA = 0, changedB = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) changedA += before.pixel(x, y) != after.pixel(x, y);
  for (int y = 48; y < 144; ++y)
    for (int x = 0; x < 128; ++x) changedB += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_GT(changedA, 20) << "the ball moved in the first node";
  EXPECT_GT(changedB, 20) << "and in the second";
}

TEST_F(VideoNodeTest, ARemovedPlayerLeavesItsLastFrameAndSize) {
  player("p", videos->bars);
  run("var v = box({type: 'video', _playerId: p}, {width: 400, height: 400});");
  ASSERT_TRUE(waitFor([&] { return hasFrame("v") && frameOf("v").width == 160; }));
  run("_creatorUtils.removeMediaPlayer(p);");
  settle(200ms);
  EXPECT_FALSE(video("v")->watchesPlayer());
  EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 160, 90));
  EXPECT_TRUE(pixelNear(shot(), 103, 140, 235, 235, 235, 40));
  // A later player never takes its place.
  player("q", videos->ball);
  settle(300ms);
  EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 160, 90));
}

TEST_F(VideoNodeTest, ANodeThatGoesStopsWatchingItsPlayer) {
  player("p", videos->ball);
  run("var v = box({type: 'video', _playerId: p}, {width: 400, height: 400});");
  ASSERT_TRUE(waitFor([&] { return hasFrame("v"); }));
  std::shared_ptr<pv::View> kept = nodeOf("v")->viewPtr();
  auto* node = dynamic_cast<NodeVideo*>(kept.get());
  ASSERT_TRUE(node->watchesPlayer());
  run("_creatorUI.closeScreen();");
  EXPECT_FALSE(node->watchesPlayer());
  const std::uint64_t last = node->frameSequence();
  run("_creatorUtils.updateMediaPlayerPlaying(p, true);");
  settle(300ms);
  EXPECT_EQ(node->frameSequence(), last);
}

TEST_F(VideoNodeTest, APlayerIdThatNamesNoPlayerAtCreationLeavesTheNodeEmptyForGood) {
  player("p", videos->bars);
  for (const char* id : {"p + 1", "-1", "0.5", "'0'", "NaN", "1e300", "undefined"}) {
    run("var v = box({type: 'video', _playerId: " + std::string(id) + "}, {width: 400, height: 400});");
    // p + 1 names the next player, made after the node: the node still never shows it.
    run("var later = _creatorUtils.createVideoPlayer('" + videos->bars + "', function () {});");
    settle(300ms);
    EXPECT_EQ(frameOf("v"), pv::Rect(0, 0, 0, 0)) << id;
    EXPECT_FALSE(video("v")->playerId().has_value()) << id;
    run("_creatorUI.updateNode(v._id, '_playerId', p);");
    EXPECT_EQ(frameOf("v").width, 0) << id;
    run("_creatorUtils.removeMediaPlayer(later);");
  }
}

TEST(VideoNodeFrames, TranslucentAndOpaquePixelsShowAsTheyAre) {
  // Left: half-transparent red; right: opaque blue. Over white.
  const std::uint8_t pixels[] = {255, 0, 0, 128, 0, 0, 255, 255};
  platform::VideoFrames frames;
  frames.store(pixels, 2, 1, 8);
  auto root = pv::View::make(pv::Rect(0, 0, 20, 10));
  root->layer().setBackgroundColor(pv::Color::white());
  auto node = std::make_shared<NodeVideo>("video", nullptr, nullptr, nullptr, nullptr);
  node->setFrame(pv::Rect(0, 0, 20, 10));
  node->setObjectFit("fill");
  root->addSubview(node);
  ASSERT_TRUE(node->showNewestFrame(frames));
  EXPECT_FALSE(node->showNewestFrame(frames)) << "nothing newer";
  EXPECT_EQ(node->presentationSize(), (pv::Size{2, 1}));
  const pv::Image image = pv::renderView(*root, {20, 10});
  EXPECT_TRUE(pixelNear(image, 2, 5, 255, 127, 127, 6));
  EXPECT_TRUE(pixelNear(image, 17, 5, 0, 0, 255, 6));
}

}  // namespace
}  // namespace vantrel::testing
