// The shader warm-up: its lines, its sizes, and the View it borrows.
#include "layer_fixture.h"

#include <filament/View.h>

#include <chrono>
#include <regex>
#include <thread>

namespace creator3d::test {
namespace {

class WarmUpTest : public NoopLayer {
 protected:
  // A function-local static, so the captureless hook lambda installed in SetUp can record into it
  // without reaching the fixture; it outlives each test, which is why SetUp clears it.
  static std::vector<bool>& visibleCalls() {
    static std::vector<bool> calls;
    return calls;
  }
  void SetUp() override {
    NoopLayer::SetUp();
    visibleCalls().clear();
    // Records only the visibility flag of each call, in call order, and drops the entity argument;
    // the order is what the culling test compares against.
    layer().hooks.setVisibleAll = [](uint32_t, bool visible) { visibleCalls().push_back(visible); };
  }
  // Polls until the warm-up is over; the lines printed meanwhile.
  std::string waitReady() {
    testing::internal::CaptureStdout();
    bool ready = false;
    // Up to 500 polls 2 ms apart, about one second in all, before the readiness expectation fails;
    // the completion line is printed during these polls and returned.
    for (int i = 0; i < 500 && !ready; ++i) {
      ready = warmSceneReady();
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(ready);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(WarmUpTest, SizesComeFromTheViewportWithDefaultsForZero) {
  struct Case {
    uint32_t width, height;
    const char* size;
  };
  // A zero width or height falls back to the default for that axis alone: {0, 500} gives 1170x500
  // and {640, 0} gives 640x2532.
  const Case cases[] = {{0, 0, "1170x2532"}, {0, 500, "1170x500"}, {640, 0, "640x2532"}, {300, 200, "300x200"}};
  const SceneId scene = createScene();  // its skybox is its one renderable
  attachCameraToScene(scene, makeEntity());
  for (const Case& c : cases) {
    setViewport(c.width, c.height);
    testing::internal::CaptureStdout();
    // The begin line is printed during warmScene itself, so it can be checked before the warm-up
    // completes.
    ASSERT_TRUE(warmScene(scene));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[warmScene] begin: scene 0, 1 renderables, " + std::string(c.size) + "\n");
    // Each case waits for its warm-up to finish, so the next case starts with none pending and
    // prints exactly one completion line.
    const std::string done = waitReady();
    EXPECT_TRUE(std::regex_match(done, std::regex(R"(\[warmScene\] complete in \d+ ms \(status=ok\)\n)"))) << done;
  }
}

TEST_F(WarmUpTest, TheViewGetsItsViewportAndCullingBackAtOnce) {
  const SceneId scene = createScene();
  attachCameraToScene(scene, makeEntity());
  openScene(scene);
  setViewport(320, 240);
  filament::View& view = *sceneAt(scene)->view;
  view.setFrustumCullingEnabled(true);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(warmScene(scene));
  // Ends the capture and throws the begin line away; this test checks only the View's state.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(view.getViewport().width, 320u);
  EXPECT_EQ(view.getViewport().height, 240u);
  EXPECT_TRUE(view.isFrustumCullingEnabled());
  EXPECT_EQ(visibleCalls(), (std::vector<bool>{true, false}));  // hidden entities shown for the frame only
  // Waits for the warm-up to finish so it does not run on into the next test.
  waitReady();
}

TEST_F(WarmUpTest, ReadyAtOnceWithoutAWarmUpAndASecondOneReplacesTheFirst) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(warmSceneReady());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const SceneId a = createScene();
  const SceneId b = createScene();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(warmScene(a));
  // Starting a second warm-up while the first is pending prints its own begin line and takes the
  // first one's place.
  ASSERT_TRUE(warmScene(b));
  const std::string lines = testing::internal::GetCapturedStdout();
  EXPECT_NE(lines.find("begin: scene 0,"), std::string::npos);
  EXPECT_NE(lines.find("begin: scene 1,"), std::string::npos);
  const std::string done = waitReady();
  EXPECT_EQ(std::count(done.begin(), done.end(), '\n'), 1);  // one warm-up left to finish
  EXPECT_TRUE(warmSceneReady());
}

TEST_F(WarmUpTest, BadSceneIdsStartNothing) {
  testing::internal::CaptureStdout();
  // With no scenes, id 0 names nothing; after one scene exists, 1 and 0xFFFFFFFF are past the end,
  // so nothing is printed and nothing becomes pending.
  EXPECT_FALSE(warmScene(0));
  createScene();
  EXPECT_FALSE(warmScene(1));
  EXPECT_FALSE(warmScene(0xFFFFFFFF));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(warmSceneReady());
}

}  // namespace
}  // namespace creator3d::test
