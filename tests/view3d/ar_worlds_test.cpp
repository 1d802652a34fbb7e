// AR controllers behind `_creator` in two real script worlds on the no-op backend: controllers
// made by the host's factories per scene, anchors, launches, stops on scene switches and on the
// release of the world that made them, and functions called from another thread.

#include "creator_worlds.h"
#include "platform/main_loop.h"
#include "quiet_scene_manager.h"
#include "services/buffers.h"

#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Logs "<n> <call>"; n counts the controllers made, from 1.
class FakeController : public ARController {
 public:
  // The log is held by reference, so every controller writes into the fixture's one log, and
  // take() reads their calls in the order they happened, whichever controller made them.
  FakeController(std::vector<std::string>& log, int n) : log_(log), n_(n) {}
  void rootAnchorCreated(uint32_t anchor) override { note("root " + std::to_string(anchor)); }
  void anchorCreated(uint32_t anchor, std::span<const uint8_t> bytes, float value) override {
    // std::to_string prints six decimals, so 0.25 becomes "0.250000" and is cut to "0.25"; the
    // bytes are logged as text, so a buffer holding "ab" logs as "ab".
    note("anchor " + std::to_string(anchor) + " " + std::string(bytes.begin(), bytes.end()) + " " +
         std::to_string(value).substr(0, 4));
  }
  // Both callbacks are kept, not called, so each test decides when and on which thread a launch
  // succeeds or fails.
  void launch(std::function<void()> ok, std::function<void(const std::string&)> fail) override {
    note("launch");
    launched = std::move(ok);
    failed = std::move(fail);
  }
  void stop() override { note("stop"); }
  // The material stays empty until a test sets it; the script then reads 0, as the first test of
  // materials checks.
  std::optional<uint32_t> sceneMaterial() override {
    note("material");
    return material;
  }

  std::function<void()> launched;
  std::function<void(const std::string&)> failed;
  std::optional<uint32_t> material;

 private:
  void note(const std::string& what) { log_.push_back(std::to_string(n_) + " " + what); }
  std::vector<std::string>& log_;
  int n_;
};

class ARWorlds : public vantrel::testing::CreatorWorlds<vantrel::testing::QuietSceneManager> {
 protected:
  void SetUp() override {
    CreatorWorlds::SetUp();
    // Both worlds get c and heard before anything else, so either world's scripts can push to
    // their own heard.
    for (JSGlobalContextRef world : {first, second}) run(world, "var c = _creator; var heard = [];");
    // n is made.size() + 1 before the push, so the first controller logs as 1. made holds its own
    // shared_ptr, so tests can still reach controllers the bridge has dropped.
    bridge.controllerFactory["fake"] = [this] {
      auto controller = std::make_shared<FakeController>(log, static_cast<int>(made.size()) + 1);
      made.push_back(controller);
      return controller;
    };
    // Only the first world makes the engine and three scenes. The tests address those scenes as 0,
    // 1 and 2, and 9 names none.
    run(first, "var c = _creator; c.createEngine(null); c.createScene(); c.createScene(); c.createScene();");
  }

  // Emptying the log means each check sees only the calls made since the last take().
  std::vector<std::string> take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::vector<std::shared_ptr<FakeController>> made;
};

TEST_F(ARWorlds, ControllersComeFromNamedFactoriesOnePerScene) {
  // Each call makes nothing: an unknown factory name, a scene of 0.5, and a name that is the
  // number 7.
  run(first, "c.createARController(0, 5, 'nobody', function () {});"
             "c.createARController(0.5, 5, 'fake', null); c.createARController(0, 5, 7, null);");
  EXPECT_TRUE(bridge.arSessions().arControllers.empty()) << "unknown names and bad arguments make none";
  run(first, "c.createARController(1, 5, 'fake', function (n, f) { heard.push([n, f]); });");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->sceneId, 1u);
  EXPECT_EQ(made[0]->entity, 5u);
  // The status function passes its two arguments on to the script function given at creation.
  made[0]->statusFunction(7, true);
  EXPECT_EQ(run(first, "JSON.stringify(heard)"), "[[7,true]]");

  // A second controller for the scene replaces the first, which nothing else could stop now.
  run(second, "c.createARController(1, 6, 'fake', 'not a function');");
  // Only controller 1 logs a stop; the new controller from the second world takes scene 1's place.
  EXPECT_THAT(take(), ElementsAre("1 stop"));
  EXPECT_EQ(bridge.arSessions().arControllers.at(1), made[1]);
  made[1]->statusFunction(1, false);  // a status function that is no function does nothing
  EXPECT_EQ(run(first, "JSON.stringify(heard)"), "[[7,true]]");
}

TEST_F(ARWorlds, AnchorsAreHiddenEntitiesOfTheSceneGivenToItsController) {
  // The two bytes "ab" are stored under an id that the script passes as a number; the buffer is
  // removed at the end of the test.
  const int64_t buffer = Buffers::putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("ab"), 2));
  // Without a controller the root anchor is still made and hidden.
  const std::string lone = run(first, "c.createRootAnchor(0)");
  EXPECT_NE(lone, "0");
  EXPECT_EQ(run(first, "c.isVisible(" + lone + ")"), "false");
  EXPECT_EQ(run(first, "c.createRootAnchor(9)"), "undefined");  // no such scene

  // Once scene 0 has a controller, both anchor calls are reported to it. The root is reported by
  // id; the anchor is reported with its bytes and value.
  run(first, "c.createARController(0, 1, 'fake', null);");
  const std::string root = run(first, "c.createRootAnchor(0)");
  const std::string anchor = run(first, "c.createAnchor(0, 0.25, " + std::to_string(buffer) + ")");
  EXPECT_THAT(take(), ElementsAre("1 root " + root, "1 anchor " + anchor + " ab 0.25"));
  EXPECT_EQ(run(first, "[c.isVisible(" + root + "), c.isVisible(" + anchor + ")].join()"), "false,false");

  ::testing::internal::CaptureStdout();
  // An id that names no buffer still yields an entity, but one that stays visible. It is only
  // reported on stdout and never reaches the controller.
  const std::string stale = run(first, "c.createAnchor(0, 1, 999999)");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Buffers] createAnchor: stale id 999999\n");
  EXPECT_THAT(take(), IsEmpty()) << "a stale buffer is not given to the controller";
  EXPECT_EQ(run(first, "c.isVisible(" + stale + ")"), "true");
  Buffers::remove(buffer);
}

TEST_F(ARWorlds, MaterialsLaunchesAndStops) {
  EXPECT_EQ(run(first, "c.getSceneMaterial(0)"), "0");
  run(first, "c.createARController(0, 1, 'fake', null); c.createARController(1, 1, 'fake', null);");
  EXPECT_EQ(run(first, "c.getSceneMaterial(0)"), "0");
  // Controller 1 belongs to scene 0, so its material answers for that scene.
  made[0]->material = 42;
  EXPECT_EQ(run(first, "c.getSceneMaterial(0)"), "42");
  take();

  run(first, "c.launchAR(2, function () { heard.push('no'); }, null);");  // no controller
  // The fail function checks that it receives an Error, and the ok function records how many
  // arguments it was given.
  run(first, "c.launchAR(0, function () { heard.push('ok ' + arguments.length); },"
             " function (e) { heard.push(e instanceof Error ? e.message : 'not an Error'); });");
  run(first, "c.launchAR(1, function () { heard.push('ok 1'); }, function (e) { heard.push(e.message); });");
  EXPECT_THAT(take(), ElementsAre("1 launch", "2 launch"));
  // Failing controller 2 first delivers the text as the Error's message and leaves no controller
  // active.
  made[1]->failed("no camera");
  EXPECT_EQ(bridge.arSessions().activeARController, nullptr);
  made[0]->launched();
  EXPECT_EQ(bridge.arSessions().activeARController, made[0]);
  made[1]->launched();  // the later launch becomes active; the first keeps running
  EXPECT_EQ(bridge.arSessions().activeARController, made[1]);
  EXPECT_EQ(run(first, "JSON.stringify(heard)"), "[\"no camera\",\"ok 0\",\"ok 1\"]");
  EXPECT_THAT(take(), IsEmpty());

  // Only the active controller, 2, is stopped; the second call finds none active.
  run(first, "c.stopAR(); c.stopAR();");
  EXPECT_THAT(take(), ElementsAre("2 stop")) << "stopAR twice stops once";
}

TEST_F(ARWorlds, SceneSwitchesStopTheSceneThatStopsBeingCurrent) {
  run(first, "c.createARController(0, 1, 'fake', null); c.createARController(1, 1, 'fake', null);"
             "c.launchAR(0, null, null);");
  made[0]->launched();
  take();
  run(first, "c.openScene(0); c.openScene(0);");
  EXPECT_THAT(take(), IsEmpty()) << "opening the current scene again stops nothing";
  // Leaving scene 0 stops its controller, even though it stays the active one.
  run(first, "c.openScene(1);");
  EXPECT_THAT(take(), ElementsAre("1 stop"));
  EXPECT_EQ(bridge.arSessions().activeARController, made[0]) << "another scene's close keeps it active";
  // Closing scene 1 stops controller 2, which was never launched; the second close finds no scene
  // open.
  run(first, "c.closeScene(); c.closeScene();");
  EXPECT_THAT(take(), ElementsAre("2 stop"));
  run(first, "c.openScene(0); c.closeScene();");
  EXPECT_THAT(take(), ElementsAre("1 stop"));
  EXPECT_EQ(bridge.arSessions().activeARController, nullptr);
  EXPECT_EQ(bridge.arSessions().arControllers.size(), 2u) << "controllers stay stored";
}

TEST_F(ARWorlds, ReleasingAWorldStopsAndForgetsItsControllers) {
  run(first, "c.createARController(0, 1, 'fake', function () { heard.push('first'); });");
  run(second, "c.createARController(1, 1, 'fake', function () { heard.push('second'); });"
              "c.openScene(1); c.launchAR(0, null, null);");
  made[0]->launched();
  // The function is copied before the release so it can still be called after its world is gone.
  std::function<void(uint32_t, bool)> lateStatus = made[0]->statusFunction;
  take();
  // Releasing the first world stops its controller, clears the active one and drops scene 0's
  // entries, while scene 1 stays current.
  bridge.releaseSession(first);
  EXPECT_THAT(take(), ElementsAre("1 stop")) << "stopped though its scene is not current";
  EXPECT_EQ(bridge.arSessions().activeARController, nullptr);
  EXPECT_EQ(bridge.arSessions().arControllers.count(0), 0u);
  EXPECT_EQ(bridge.arSessions().arContexts.count(0), 0u);
  EXPECT_EQ(bridge.arSessions().arControllers.count(1), 1u);
  lateStatus(1, true);  // the released world's function is gone
  made[1]->statusFunction(2, false);
  EXPECT_EQ(run(second, "JSON.stringify(heard)"), "[\"second\"]");
  creator3d::SceneId open = 0;
  EXPECT_TRUE(creator3d::currentSceneId(&open)) << "the second world's scene stays open";
}

TEST_F(ARWorlds, FunctionsCalledFromAnotherThreadRunOnTheMainLoop) {
  run(first, "c.createARController(0, 1, 'fake', function (n, f) { heard.push(['status', n, f]); });"
             "c.launchAR(0, function () { heard.push('launched'); }, function (e) { heard.push(e.message); });");
  // The functions are called off the main thread, so nothing reaches the script or the active
  // controller until the main loop runs.
  std::thread other([this] {
    made[0]->statusFunction(3, true);
    made[0]->launched();
    made[0]->failed("late");
  });
  other.join();
  EXPECT_EQ(run(first, "JSON.stringify(heard)"), "[]");
  EXPECT_EQ(bridge.arSessions().activeARController, nullptr);
  // Ten turns drain the queued calls, which then run in the order they were made.
  for (int i = 0; i < 10; ++i) platform::pumpMainLoop();
  EXPECT_EQ(run(first, "JSON.stringify(heard)"), "[[\"status\",3,true],\"launched\",\"late\"]");
  EXPECT_EQ(bridge.arSessions().activeARController, made[0]);
}

}  // namespace
}  // namespace vantrel
