#include "platform/media_player.h"

#include "media_fixtures.h"
#include "platform/main_loop.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

class MediaPlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures = new testing::MediaFixtures();
    audioUri = fixtures->toneUri;
    videoUri = fixtures->redVideoUri;
  }

  static void TearDownTestSuite() { delete fixtures; }

  static std::unique_ptr<platform::MediaPlayer> openLoaded(const std::string& uri) {
    auto player = platform::MediaPlayer::open(uri);
    EXPECT_TRUE(player != nullptr);
    if (player) {
      EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return player->duration() > 0; }, 10s)) << uri;
    }
    return player;
  }

  static inline testing::MediaFixtures* fixtures = nullptr;
  static inline std::string audioUri;
  static inline std::string videoUri;
};

TEST_F(MediaPlayerTest, InvalidUrisOpenNothing) {
  EXPECT_EQ(platform::MediaPlayer::open("not a uri"), nullptr);
  EXPECT_EQ(platform::MediaPlayer::open(""), nullptr);
}

TEST_F(MediaPlayerTest, AFreshPlayerIsPausedAtTheStartWithItsDuration) {
  auto player = openLoaded(audioUri);
  ASSERT_TRUE(player);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->duration(), 0.5, 0.01);
  EXPECT_NEAR(player->position(), 0.0, 0.01);
  EXPECT_EQ(player->volume(), 1.0);
}

TEST_F(MediaPlayerTest, PlayingToTheEndCallsBackAndPausesThere) {
  auto player = openLoaded(audioUri);
  ASSERT_TRUE(player);
  int ends = 0;
  player->onEnd([&ends] { ++ends; });
  player->play();
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return ends == 1; }, 10s));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->position(), 0.5, 0.05);

  // Starting again from the beginning reaches the end again.
  player->seek(0);
  player->play();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return ends == 2; }, 10s));
}

TEST_F(MediaPlayerTest, SeeksLandWhereAsked) {
  auto player = openLoaded(audioUri);
  ASSERT_TRUE(player);
  player->seek(0.25);
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return std::abs(player->position() - 0.25) < 0.01; }, 5s))
      << player->position();
  player->seek(std::nan(""));  // ignored
  EXPECT_NEAR(player->position(), 0.25, 0.01);
}

TEST_F(MediaPlayerTest, ASeekBeforeLoadingWaitsForTheMedia) {
  auto player = platform::MediaPlayer::open(audioUri);
  ASSERT_TRUE(player);
  player->seek(0.3);
  EXPECT_NEAR(player->position(), 0.3, 1e-9);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return player->duration() > 0; }, 10s));
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return std::abs(player->position() - 0.3) < 0.01; }, 5s))
      << player->position();
}

TEST_F(MediaPlayerTest, VolumeIsClampedToTheSinksRange) {
  auto player = platform::MediaPlayer::open(audioUri);
  ASSERT_TRUE(player);
  const struct {
    double asked;
    double kept;
  } cases[] = {{0.5, 0.5}, {20, 10}, {-1, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    player->setVolume(c.asked);
    EXPECT_EQ(player->volume(), c.kept) << c.asked;
  }
}

TEST_F(MediaPlayerTest, VideoFramesArriveAsRgba) {
  auto player = platform::MediaPlayer::open(videoUri);
  ASSERT_TRUE(player);
  int notices = 0;
  platform::FrameSubscription subscription = player->subscribeFrames([&notices] { ++notices; });
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return notices > 0; }, 10s));

  platform::VideoFrame frame;
  ASSERT_TRUE(player->frames().copyIfNewer(frame));
  EXPECT_EQ(frame.width, 32);
  EXPECT_EQ(frame.height, 24);
  ASSERT_EQ(frame.rgba.size(), 32u * 24u * 4u);
  const uint8_t* centre = &frame.rgba[(12 * 32 + 16) * 4];
  EXPECT_GT(centre[0], 230);
  EXPECT_LT(centre[1], 30);
  EXPECT_LT(centre[2], 30);
  EXPECT_EQ(centre[3], 255);
  EXPECT_FALSE(player->frames().copyIfNewer(frame));  // nothing newer yet

  const uint64_t before = frame.sequence;
  player->play();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return player->frames().copyIfNewer(frame); }, 10s));
  EXPECT_GT(frame.sequence, before);
}

TEST_F(MediaPlayerTest, FrameNoticesReachEverySubscriberUntilItCancels) {
  auto player = platform::MediaPlayer::open(videoUri);
  ASSERT_TRUE(player);
  int first = 0, second = 0, third = 0;
  platform::FrameSubscription a = player->subscribeFrames([&] { ++first; });
  platform::FrameSubscription c;
  // The second listener cancels the third before it is called: the third hears nothing.
  platform::FrameSubscription b = player->subscribeFrames([&] {
    ++second;
    c.cancel();
  });
  c = player->subscribeFrames([&] { ++third; });
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first > 0; }, 10s));
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, 0);
  EXPECT_FALSE(c.active());
  EXPECT_TRUE(a.active());

  a.cancel();
  const int firstBefore = first;
  player->play();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return second > firstBefore + 2; }, 10s));
  EXPECT_EQ(first, firstBefore) << "a cancelled subscription hears nothing more";

  // A subscription outlives its player; cancelling it then does nothing.
  player.reset();
  EXPECT_FALSE(b.active());
  b.cancel();
}

TEST_F(MediaPlayerTest, FramesCarryTheirPixelAspectRatio) {
  const std::string wide = testing::makeMediaFile(
      fixtures->folder, "wide-pixels.mkv",
      "videotestsrc num-buffers=5 ! video/x-raw,width=32,height=24,pixel-aspect-ratio=2/1,framerate=30/1 "
      "! jpegenc ! matroskamux");
  auto player = platform::MediaPlayer::open(wide);
  ASSERT_TRUE(player);
  platform::VideoFrame frame;
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return player->frames().copyIfNewer(frame); }, 10s));
  EXPECT_EQ(frame.width, 32);
  EXPECT_EQ(frame.pixelAspectNumerator, 2);
  EXPECT_EQ(frame.pixelAspectDenominator, 1);

  platform::VideoFrames frames;
  const std::uint8_t pixels[4] = {1, 2, 3, 4};
  frames.store(pixels, 1, 1, 4, 0, 3);
  platform::VideoFrame square;
  ASSERT_TRUE(frames.copyIfNewer(square));
  EXPECT_EQ(square.pixelAspectNumerator, 1) << "a ratio with a side not above 0 is square";
  EXPECT_EQ(square.pixelAspectDenominator, 1);
}

TEST_F(MediaPlayerTest, LoadingFailuresAreReported) {
  auto player = platform::MediaPlayer::open("file:///nonexistent/vantrel/missing.avi");
  ASSERT_TRUE(player);
  std::string message;
  player->onError([&message](const std::string& text) { message = text; });
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !message.empty(); }, 10s));
  EXPECT_EQ(player->duration(), 0.0);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(MediaPlayerTest, APlayerMayBeDestroyedFromItsOwnEndCallbackOrWhilePlaying) {
  auto player = openLoaded(audioUri);
  ASSERT_TRUE(player);
  bool ended = false;
  player->onEnd([&] {
    ended = true;
    player.reset();
  });
  player->play();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return ended; }, 10s));
  EXPECT_EQ(player, nullptr);

  auto video = openLoaded(videoUri);
  ASSERT_TRUE(video);
  platform::FrameSubscription subscription = video->subscribeFrames([] {});
  video->play();
  platform::pumpMainLoop(50ms);
  video.reset();
  for (int i = 0; i < 20; ++i) platform::pumpMainLoop(5ms);  // late frame notices find nothing
}

}  // namespace
