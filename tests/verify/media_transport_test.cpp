// The engine's media transport check: no player, a duration that never becomes known (with the
// timeouts that count as 0), and a seek to half of a ten-second tone that lands and removes the
// player.
#include "engine_test_world.h"

#include "media_fixtures.h"
#include "services/media_player_manager.h"
#include "services/resources/vantrel_resources.h"

#include <cmath>
#include <limits>

namespace vantrel::testing {
namespace {

class MediaTransport : public EngineTestWorld {
 protected:
  int64_t player(const std::string& url) {
    return engine->mediaPlayerManager().createAudioPlayer(url, JSValueMakeUndefined(engine->currentContext()),
                                                          engine->currentContext());
  }
  ::testing::MediaFixtures fixtures;
};

TEST_F(MediaTransport, NoPlayerGivesNoReport) { EXPECT_EQ(engine->verifyMediaTransport(15), std::nullopt); }

TEST_F(MediaTransport, ADurationThatNeverBecomesKnownIsReportedWithTheTimeout) {
  struct Case {
    double timeout;
    const char* report;
  };
  const Case cases[] = {{1.7, "duration not ready within 1s (network/decoder)"},
                        {-3, "duration not ready within 0s (network/decoder)"},
                        {std::nan(""), "duration not ready within 0s (network/decoder)"},
                        {std::numeric_limits<double>::infinity(), "duration not ready within 0s (network/decoder)"}};
  for (const Case& c : cases) {
    // A server that refuses the connection never gives a duration.
    const int64_t id = player("http://127.0.0.1:9/never.wav");
    ASSERT_GE(id, 0);
    EXPECT_EQ(engine->verifyMediaTransport(c.timeout), std::optional<std::string>(c.report)) << c.timeout;
    engine->mediaPlayerManager().remove(id);
  }
}

TEST_F(MediaTransport, ATenSecondToneSeeksToFiveAndIsRemoved) {
  const std::string tone = ::testing::makeMediaFile(
      fixtures.folder, "ten.wav",
      "audiotestsrc num-buffers=100 samplesperbuffer=4410 ! audio/x-raw,rate=44100,channels=1 ! wavenc");
  // Scripts may name only files of the resource folders.
  VantrelResources::registerFolder(fixtures.folder);
  const int64_t older = player(fixtures.toneUri);
  const int64_t id = player(tone);
  ASSERT_GT(id, older);
  const std::optional<std::string> report = engine->verifyMediaTransport(15);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "duration=10.00s  seek 5.00s->5.00s ok  removed=true");
  const std::vector<int64_t> left = engine->mediaPlayerManager().activePlayerIds();
  EXPECT_EQ(left, std::vector<int64_t>{older}) << "only the newest player is used and removed";
  VantrelResources::resetRegistrations();
}

}  // namespace
}  // namespace vantrel::testing
