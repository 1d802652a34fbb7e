// The frame: dt rules, the fixed update order, and one update per frame on both render paths.
#include "frame.h"
#include "layer_fixture.h"

#include <filament/Engine.h>

#include <algorithm>
#include <string>
#include <vector>

namespace creator3d::test {
namespace {

// Log of each step's name in call order, shared by the hooks and the script update functions.
std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}
// The dt each early update received; its size is the number of updates, since one update makes
// exactly one entry.
std::vector<float>& earlyDts() {
  static std::vector<float> list;
  return list;
}

void recordEarly(float dt) {
  calls().push_back("early");
  earlyDts().push_back(dt);
}
void recordLate(float) { calls().push_back("late"); }

// Swaps the physics, animation and particle hooks for recorders and registers recordEarly and
// recordLate as the script's update functions, so a whole update shows up in calls().
class Frame : public NoopLayer {
 protected:
  void SetUp() override {
    NoopLayer::SetUp();
    calls().clear();
    earlyDts().clear();
    LayerHooks& hooks = layer().hooks;
    hooks.physicsStep = [](float) { calls().push_back("physicsStep"); };
    hooks.physicsSyncForRender = [] { calls().push_back("physicsSyncForRender"); };
    hooks.applyGlbAnimations = [](float) { calls().push_back("applyGlbAnimations"); };
    hooks.updateParticles = [](float) { calls().push_back("updateParticles"); };
    setUpdateFuncs(recordEarly, recordLate);
  }
  // updateFrame does nothing without an open scene, so every test opens one before its first
  // update.
  void openCameraScene() {
    const SceneId scene = createScene();
    attachCameraToScene(scene, makeEntity());
    openScene(scene);
  }
  int updates() const { return static_cast<int>(earlyDts().size()); }
};

TEST_F(Frame, UpdateRunsItsStepsInTheFixedOrder) {
  openCameraScene();
  updateFrame(1000);
  EXPECT_EQ(calls(), (std::vector<std::string>{"early", "physicsStep", "physicsSyncForRender", "applyGlbAnimations",
                                               "updateParticles", "late"}));
}

// dt is the difference of millisecond times in seconds, with 0 on the first update or when the
// clock goes back, and at most 0.05: 5000 then 5016 gives 0.016, 5000 then 7000 gives 2 s capped
// to 0.05, and 5000, 4000, 4010 gives 0, 0 and then 0.01, measured from the time that went back.
TEST_F(Frame, DeltaTimeRules) {
  struct Case {
    const char* what;
    std::vector<int64_t> times;
    std::vector<float> dts;
  };
  const Case cases[] = {
      {"first update uses 0", {5000}, {0}},
      {"a 16 ms frame", {5000, 5016}, {0, 0.016f}},
      {"a 2 s gap is capped at 0.05", {5000, 7000}, {0, 0.05f}},
      {"exactly 50 ms passes", {5000, 5050}, {0, 0.05f}},
      {"a clock that went back gives 0", {5000, 4000, 4010}, {0, 0, 0.01f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // lastTime 0 makes each case's first time count as the first update; each case opens a new
    // scene, leaving the earlier one in the layer.
    layer().lastTime = 0;
    earlyDts().clear();
    openCameraScene();
    for (int64_t t : c.times) updateFrame(t);
    ASSERT_EQ(earlyDts().size(), c.dts.size());
    for (size_t i = 0; i < c.dts.size(); ++i) EXPECT_NEAR(earlyDts()[i], c.dts[i], 1e-6f);
  }
}

// After closeScene, updateFrame(3000) runs no update and leaves lastTime at 1000, so reopening and
// updating at 3000 measures 2 s and caps it to 0.05.
TEST_F(Frame, NoUpdateWithoutAnOpenScene) {
  openCameraScene();
  updateFrame(1000);
  closeScene();
  updateFrame(3000);
  EXPECT_EQ(updates(), 1);
  EXPECT_EQ(layer().lastTime, 1000);  // kept, so the first frame after the pause is capped
  openCameraScene();
  updateFrame(3000);
  EXPECT_FLOAT_EQ(earlyDts().back(), 0.05f);
}

TEST_F(Frame, OneUpdatePerFrameOnBothPaths) {
  createSwapChainHeadless(32, 32);
  openCameraScene();
  // The 3D view's path: update, then begin and render.
  for (int frame = 1; frame <= 5; ++frame) {
    updateFrame(frame * 16);
    if (beginFrame()) render(frame * 16);
  }
  EXPECT_EQ(updates(), 5);
  // The headless path: render alone updates once.
  int rendered = 0;
  // beginFrame may refuse a frame, so up to 35 tries are given to reach five rendered frames; with
  // no updateFrame before it, each render updates once itself, taking the count from 5 to 10.
  for (int frame = 6; frame <= 40 && rendered < 5; ++frame) {
    if (!beginFrame()) continue;
    render(frame * 16);
    ++rendered;
  }
  EXPECT_EQ(rendered, 5);
  EXPECT_EQ(updates(), 10);
}

// render with no scene still ends the frame and clears frameUpdated, or the next beginFrame would
// fail; the script update runs only for the one updateFrame, and offscreen reading writes nothing,
// so pixels[0] stays 1.
TEST_F(Frame, RenderWithoutASceneEndsTheFrameAndClearsTheUpdateMark) {
  createSwapChainHeadless(32, 32);
  openCameraScene();
  updateFrame(16);
  closeScene();
  ASSERT_TRUE(beginFrame());
  render(32);
  EXPECT_FALSE(layer().frameUpdated);
  ASSERT_TRUE(beginFrame());  // the earlier frame was ended
  render(48);
  uint8_t pixels[4] = {1, 2, 3, 4};
  ASSERT_TRUE(beginFrame());
  render_to_offscreen(64, pixels);  // nothing to read without a scene, but the frame ends
  ASSERT_TRUE(beginFrame());
  render(80);
  EXPECT_EQ(updates(), 1);
  EXPECT_EQ(pixels[0], 1);
}

// Offscreen render advances only the animations, by the full time since the last render with no
// 0.05 cap (3000 - 1000 ms gives 2.0), runs no script update, and still moves lastTime.
TEST_F(Frame, OffscreenRenderAdvancesOnlyTheAnimationsByTheUncappedTime) {
  static std::vector<float> animationDts;
  animationDts.clear();
  layer().hooks.applyGlbAnimations = [](float dt) { animationDts.push_back(dt); };
  createSwapChainHeadless(8, 4);
  openCameraScene();
  setViewport(8, 4);
  // Sixteen bytes past the 8 x 4 RGBA image are filled with 0xEE and checked after flushAndWait
  // has let the readback finish, so a write past the image would show.
  std::vector<uint8_t> pixels(8 * 4 * 4 + 16, 0xEE);
  ASSERT_TRUE(beginFrame());
  render_to_offscreen(1000, pixels.data());  // no earlier time: no advance
  ASSERT_TRUE(beginFrame());
  render_to_offscreen(3000, pixels.data());
  EXPECT_EQ(animationDts, std::vector<float>{2.0f});
  EXPECT_EQ(updates(), 0);
  EXPECT_EQ(layer().lastTime, 3000);
  layer().engine->flushAndWait();
  for (size_t i = 8 * 4 * 4; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], 0xEE) << "byte " << i;
}

// What a script callback does in the middle of a frame, and at which step.
enum class Reentry { CloseScene, OpenAnother, NewEngine };
// The step at which the callback acts and what it does; an empty step matches no step, so nothing
// acts.
struct ReentryPlan {
  std::string step;
  Reentry action = Reentry::CloseScene;
};
ReentryPlan& plan() {
  static ReentryPlan p;
  return p;
}

// Every step is logged, but only the planned step acts; the plan is cleared before acting so that
// a step reached again inside the action, or in a later frame, does not act again.
void reenter(const char* step) {
  calls().push_back(step);
  if (plan().step != step) return;
  plan().step.clear();  // once
  switch (plan().action) {
    case Reentry::CloseScene:
      closeScene();
      break;
    case Reentry::OpenAnother: {
      const SceneId other = createScene();
      attachCameraToScene(other, makeEntity());
      openScene(other);
      break;
    }
    case Reentry::NewEngine:
      init();
      break;
  }
}

// Sends early, physicsStep, applyGlbAnimations and late through reenter; physicsSyncForRender and
// updateParticles keep Frame's plain recorders, so they are logged but can never be the step that
// acts.
class FrameReentry : public Frame {
 protected:
  void SetUp() override {
    Frame::SetUp();
    LayerHooks& hooks = layer().hooks;
    hooks.physicsStep = [](float) { reenter("physicsStep"); };
    hooks.applyGlbAnimations = [](float) { reenter("applyGlbAnimations"); };
    setUpdateFuncs([](float) { reenter("early"); }, [](float) { reenter("late"); });
  }
};

// Runs four steps by three actions by two paths, 24 runs; each run calls resetLayer and SetUp
// again because an action may have replaced the engine and with it the hooks.
TEST_F(FrameReentry, ACallbackThatClosesOrReplacesTheSceneOrTheEngineEndsTheFrameCleanly) {
  const std::vector<std::string> steps = {"early", "physicsStep", "physicsSyncForRender", "applyGlbAnimations",
                                          "updateParticles", "late"};
  struct Action {
    Reentry action;
    const char* what;
  };
  const Action actions[] = {{Reentry::CloseScene, "closes the scene"},
                            {Reentry::OpenAnother, "opens another scene"},
                            {Reentry::NewEngine, "builds a new engine"}};
  for (const char* step : {"early", "physicsStep", "applyGlbAnimations", "late"}) {
    for (const Action& a : actions) {
      for (const bool renderAlone : {false, true}) {
        SCOPED_TRACE(std::string(step) + " " + a.what + (renderAlone ? ", render alone" : ", update then render"));
        resetLayer();
        SetUp();
        createSwapChainHeadless(16, 16);
        setViewport(16, 16);
        openCameraScene();
        plan() = {step, a.action};
        calls().clear();
        if (renderAlone) {
          ASSERT_TRUE(beginFrame());
          render(1000);
        } else {
          updateFrame(1000);
          if (beginFrame()) render(1000);
        }
        // The update stopped right after the step whose callback acted.
        const auto end = std::find(steps.begin(), steps.end(), step) + 1;
        EXPECT_EQ(calls(), std::vector<std::string>(steps.begin(), end));
        // The layer carries on: the frame was ended (or went with its engine) and the next one draws.
        if (a.action == Reentry::NewEngine) {
          ASSERT_TRUE(hasEngine());
          createSwapChainHeadless(16, 16);
          setViewport(16, 16);
          openCameraScene();
        }
        if (a.action == Reentry::CloseScene) openCameraScene();
        calls().clear();
        // The frame after must run all six steps, showing the layer was left able to update and
        // draw.
        updateFrame(1016);
        ASSERT_TRUE(beginFrame());
        render(1016);
        EXPECT_EQ(calls(), steps);
      }
    }
  }
}

// Only animations advance offscreen, so applyGlbAnimations is the one step that can act; the first
// render at 1000 only starts the clock, and the render at 1016 is the one whose animation step
// acts.
TEST_F(FrameReentry, AnAnimationCompletionDuringAnOffscreenRenderEndsTheFrameCleanly) {
  for (const Reentry action : {Reentry::CloseScene, Reentry::OpenAnother, Reentry::NewEngine}) {
    SCOPED_TRACE(static_cast<int>(action));
    resetLayer();
    SetUp();
    createSwapChainHeadless(8, 4);
    setViewport(8, 4);
    openCameraScene();
    std::vector<uint8_t> pixels(8 * 4 * 4, 0xEE);
    ASSERT_TRUE(beginFrame());
    render_to_offscreen(1000, pixels.data());  // the clock starts: no animations yet
    plan() = {"applyGlbAnimations", action};
    ASSERT_TRUE(beginFrame());
    render_to_offscreen(1016, pixels.data());
    if (action == Reentry::NewEngine) {
      createSwapChainHeadless(8, 4);
      setViewport(8, 4);
      openCameraScene();
    }
    if (action == Reentry::CloseScene) openCameraScene();
    ASSERT_TRUE(beginFrame());
    render_to_offscreen(1032, pixels.data());
    layer().engine->flushAndWait();
  }
}

TEST_F(Frame, PhysicsIsAlwaysThere) { EXPECT_TRUE(creatorHasPhysics()); }

}  // namespace
}  // namespace creator3d::test
