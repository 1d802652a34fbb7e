#include "services/media_player_manager.h"

#include "engine/callback_registry.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "media_fixtures.h"
#include "platform/main_loop.h"
#include "platform/media_player.h"
#include "services/resources/vantrel_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

class MediaPlayerManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures = new ::testing::MediaFixtures();
    VantrelResources::registerFolder(fixtures->folder);  // scripts may play what the app ships
  }
  static void TearDownTestSuite() {
    VantrelResources::resetRegistrations();
    delete fixtures;
  }

  void SetUp() override {
    world = newWorld();
    evaluateScript(world, "var ends = 0; function done() { ends++ }");
  }
  void TearDown() override {
    manager.reset();
    for (JSGlobalContextRef context : worlds) {
      clearExceptionHandler(context);
      JSGlobalContextRelease(context);
    }
  }

  JSGlobalContextRef newWorld() {
    JSGlobalContextRef context = newScriptContext();
    setExceptionHandler(context, [this](JSContextRef ctx, JSValueRef exception) {
      exceptions.push_back(toText(ctx, exception));
    });
    worlds.push_back(context);
    return context;
  }

  JSValueRef script(const char* code) { return evaluateScript(world, code); }
  double number(const char* code) { return JSValueToNumber(world, script(code), nullptr); }

  int64_t audio(JSValueRef finished = nullptr) {
    return manager->createAudioPlayer(fixtures->toneUri, finished ? finished : script("done"), world);
  }
  bool waitFor(const std::function<bool()>& done) { return platform::pumpMainLoopUntil(done, 10s); }
  bool loaded(int64_t id) {
    return waitFor([&] { return manager->getDuration(id) > 0; });
  }

  static inline ::testing::MediaFixtures* fixtures = nullptr;
  std::unique_ptr<MediaPlayerManager> manager = std::make_unique<MediaPlayerManager>();
  JSGlobalContextRef world = nullptr;
  std::vector<JSGlobalContextRef> worlds;
  std::vector<std::string> exceptions;
};

TEST_F(MediaPlayerManagerTest, IdsCountFromZeroAndRefusedUrlsUseNone) {
  EXPECT_EQ(audio(), 0);
  EXPECT_EQ(manager->createVideoPlayer(fixtures->redVideoUri, script("done"), world), 1);
  for (const char* refused : {"not a url", "", "ftp://example.com/a.wav", "file:///etc/passwd",
                              "file:///nonexistent/a.wav", "http://"}) {
    EXPECT_EQ(manager->createAudioPlayer(refused, script("done"), world), -1) << refused;
  }
  EXPECT_EQ(audio(), 2);
  manager->remove(0);
  EXPECT_EQ(audio(), 3);
  EXPECT_EQ(manager->activePlayerIds(), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(MediaPlayerManagerTest, PlayingToTheEndCallsFinishedOnceAndStaysThere) {
  const int64_t id = audio();
  ASSERT_TRUE(loaded(id));
  EXPECT_NEAR(manager->getDuration(id), 0.5, 0.01);
  manager->play(id);
  ASSERT_TRUE(waitFor([&] { return number("ends") == 1; }));
  platform::pumpMainLoop(100ms);
  EXPECT_EQ(number("ends"), 1);
  EXPECT_NEAR(manager->getTime(id), 0.5, 0.05);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MediaPlayerManagerTest, ALoopingPlayerRestartsAndCallsBackOnEveryPass) {
  manager->setLoop(0, true);  // recorded before the player exists
  const int64_t id = audio();
  ASSERT_EQ(id, 0);
  ASSERT_TRUE(loaded(id));
  manager->play(id);
  ASSERT_TRUE(waitFor([&] { return number("ends") >= 2; }));
  EXPECT_TRUE(manager->getVideoPlayer(id)->isPlaying());
  manager->setLoop(id, false);
  const double passes = number("ends");
  ASSERT_TRUE(waitFor([&] { return number("ends") == passes + 1; }));
  platform::pumpMainLoop(100ms);
  EXPECT_FALSE(manager->getVideoPlayer(id)->isPlaying());
}

TEST_F(MediaPlayerManagerTest, SeeksLandOnTheMediaTimeGrid) {
  const int64_t id = audio();
  ASSERT_TRUE(loaded(id));
  manager->setTime(id, 0.25f);
  EXPECT_TRUE(waitFor([&] { return std::abs(manager->getTime(id) - 0.25f) < 1.0f / 300; })) << manager->getTime(id);
  manager->setTime(id, NAN);  // ignored
  EXPECT_NEAR(manager->getTime(id), 0.25, 1.0 / 300);
}

TEST_F(MediaPlayerManagerTest, UnknownIdsAreQuiet) {
  for (int64_t id : {-1L, 0L, 99L}) {
    manager->play(id);
    manager->pause(id);
    manager->setVolume(id, 0.5f);
    manager->setTime(id, 1.0f);
    manager->remove(id);
    EXPECT_EQ(manager->getTime(id), 0.0f);
    EXPECT_EQ(manager->getDuration(id), 0.0f);
    EXPECT_EQ(manager->createTexture(id), std::nullopt);
    EXPECT_EQ(manager->getVideoPlayer(id), nullptr);
  }
}

TEST_F(MediaPlayerManagerTest, VolumeIsClampedToTheSinksRange) {
  const int64_t id = audio();
  manager->setVolume(id, 40.0f);
  EXPECT_EQ(manager->getVideoPlayer(id)->volume(), 10.0);
  manager->setVolume(id, -2.0f);
  EXPECT_EQ(manager->getVideoPlayer(id)->volume(), 0.0);
}

TEST_F(MediaPlayerManagerTest, RemovedPlayersCallNothingMore) {
  const int64_t id = audio();
  ASSERT_TRUE(loaded(id));
  manager->play(id);
  manager->remove(id);
  platform::pumpMainLoop(700ms);
  EXPECT_EQ(number("ends"), 0);
  EXPECT_TRUE(manager->activePlayerIds().empty());
}

TEST_F(MediaPlayerManagerTest, AFinishedCallbackMayRemoveItsOwnPlayer) {
  CallbackRegistry::shared().install(world, "host.remove", [this](JSContextRef context, std::span<const JSValueRef> args) {
    manager->remove(static_cast<int64_t>(JSValueToNumber(context, args[0], nullptr)));
    return NativeResult();
  });
  manager->setLoop(0, true);  // the loop restart runs before the callback, which then removes
  const int64_t id = audio(script("(function () { ends++; host.remove(0) })"));
  ASSERT_TRUE(loaded(id));
  manager->play(id);
  ASSERT_TRUE(waitFor([&] { return number("ends") == 1; }));
  platform::pumpMainLoop(600ms);
  EXPECT_EQ(number("ends"), 1);
  EXPECT_TRUE(manager->activePlayerIds().empty());
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MediaPlayerManagerTest, WithoutACallbackTheEndIsSilent) {
  const int64_t id = manager->createAudioPlayer(fixtures->toneUri, JSValueMakeUndefined(world), world);
  ASSERT_TRUE(loaded(id));
  manager->play(id);
  ASSERT_TRUE(waitFor([&] { return !manager->getVideoPlayer(id)->isPlaying(); }));
  platform::pumpMainLoop(50ms);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MediaPlayerManagerTest, ReleasingAWorldRemovesOnlyItsPlayers) {
  JSGlobalContextRef other = newWorld();
  const int64_t mine = audio();
  const int64_t theirs = manager->createAudioPlayer(fixtures->toneUri, JSValueMakeUndefined(other), other);
  manager->disposeAll(other);
  EXPECT_EQ(manager->activePlayerIds(), std::vector<int64_t>{mine});
  EXPECT_EQ(manager->getVideoPlayer(theirs), nullptr);
}

TEST_F(MediaPlayerManagerTest, VideoTexturesGetNewFramesWhilePlaying) {
  const int64_t id = manager->createVideoPlayer(fixtures->redVideoUri, script("done"), world);
  EXPECT_EQ(manager->createTexture(id), std::nullopt);  // no 3D layer yet

  uint32_t nextTexture = 0;
  std::map<uint32_t, int> updates;
  std::map<uint32_t, std::array<uint8_t, 4>> centre;
  manager->setTextureSink({[&]() -> std::optional<uint32_t> { return nextTexture++; },
                           [&](uint32_t texture, const platform::VideoFrame& frame) {
                             ++updates[texture];
                             const uint8_t* p = &frame.rgba[((frame.height / 2) * frame.width + frame.width / 2) * 4];
                             centre[texture] = {p[0], p[1], p[2], p[3]};
                           }});
  EXPECT_EQ(manager->createTexture(id), 0u);  // the first texture of a layer is a video texture too
  EXPECT_EQ(manager->createTexture(id), 1u);
  ASSERT_TRUE(loaded(id));

  manager->updatePlayers();
  EXPECT_TRUE(updates.empty());  // paused players hand nothing over

  manager->play(id);
  ASSERT_TRUE(waitFor([&] {
    manager->updatePlayers();
    return updates[0] > 0 && updates[1] > 0;
  }));
  EXPECT_GT(centre[0][0], 230);
  EXPECT_LT(centre[0][1], 30);

  manager->remove(id);
  const auto before = updates;
  for (int i = 0; i < 10; ++i) {
    platform::pumpMainLoop(10ms);
    manager->updatePlayers();
  }
  EXPECT_EQ(updates, before);
}

}  // namespace
}  // namespace vantrel
