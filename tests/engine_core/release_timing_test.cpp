// The release order of a dropped world and the timing lines of swaps and releases, driven by a
// fake wall clock and a native view whose release is slow.

#include "engine_test_world.h"

#include "ui/native_views.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using ReleaseTiming = EngineTestWorld;

// This captures standard output across the swap and the pump that completes it. The test argument
// is not used.
std::string swapOutput(EngineTestWorld& test, const std::function<void()>& swap) {
  ::testing::internal::CaptureStdout();
  swap();
  // The release happens during the pump, so its timing lines land inside the capture.
  EngineTestWorld::pump();
  (void)test;
  return ::testing::internal::GetCapturedStdout();
}

// Every read of the fake clock advances it by 0.06 s, so each listed step shows 0.06 s. The swap
// line's parts add up: 0.06 + 0.06 + 1.86 = 1.98.
TEST_F(ReleaseTiming, EveryStepIsTimedInItsOrder) {
  engine->run("var booted = true;");
  wall.stepPerRead = 0.06;
  const std::string output = swapOutput(*this, [&] { eval(openProjectCall("")); });
  EXPECT_EQ(output,
            "Vantrel: releaseResources slow steps: appEvents 0.06s, keyboardEvents 0.06s, timers 0.06s, "
            "animations 0.06s, inputCallbacks 0.06s, screens 0.06s, widgets 0.06s, toasts 0.06s, glSession 0.06s, "
            "2dSession 0.06s, websockets 0.06s, media 0.06s, services 0.06s, nativeViews 0.06s\n"
            "Vantrel: world swap took 1.98s (context+configure 0.06s, evaluate 0.06s, release old world 1.86s)\n");
}

// At 0.03 s per read no step passes the 0.05 s bar named in the message. The total still passes
// the quarter-second bar, so the swap line follows.
TEST_F(ReleaseTiming, CostOutsideTheStepsIsNamedAsSuch) {
  engine->run("var booted = true;");
  wall.stepPerRead = 0.03;
  const std::string output = swapOutput(*this, [&] { eval(openProjectCall("")); });
  EXPECT_THAT(output, ::testing::StartsWith("Vantrel: releaseResources slow steps: none above 0.05s (cost is "
                                            "outside the steps)\nVantrel: world swap took "));
}

// Destroying this view advances the fake clock by 0.3 s, making nativeViews the only costly
// release step.
class SlowView : public NativeViewInstance {
 public:
  explicit SlowView(FakeClock& clock) : clock_(clock) {}
  void destroy() override { clock_.now += 0.3; }

 private:
  FakeClock& clock_;
};

TEST_F(ReleaseTiming, ASlowStepIsReportedAlone) {
  engine->registerView("slow", [this](const std::optional<nlohmann::json>&, NativeViewChannel) {
    return std::make_shared<SlowView>(wall);
  });
  engine->run("var element = {};");
  JSContextRef boot = engine->currentContext();
  ASSERT_TRUE(engine->nativeViews().create("slow", boot, getProperty(boot, globalObject(boot), "element")));
  // An unregistered view name is refused, and no instance is created.
  EXPECT_FALSE(engine->nativeViews().create("missing", boot, JSValueMakeUndefined(boot)));
  const std::string output = swapOutput(*this, [&] { eval(openProjectCall("")); });
  EXPECT_EQ(output,
            "Vantrel: releaseResources slow steps: nativeViews 0.30s\n"
            "Vantrel: world swap took 0.30s (context+configure 0.00s, evaluate 0.00s, release old world 0.30s)\n");
  // The release destroyed the slow view.
  EXPECT_EQ(engine->nativeViews().instanceCount(), 0u);
}

// test.advance moves the fake clock during evaluation. 0.3 s is above the quarter-second bar and
// prints, while 0.2 s prints nothing.
TEST_F(ReleaseTiming, ASwapPrintsItsTimingOnlyAboveAQuarterSecond) {
  engine->run("var booted = true;");
  const std::string slow = swapOutput(*this, [&] { eval(openProjectCall("test.advance(0.3);")); });
  EXPECT_EQ(slow,
            "Vantrel: world swap took 0.30s (context+configure 0.00s, evaluate 0.30s, release old world 0.00s)\n");
  const std::string fast = swapOutput(*this, [&] { eval(openProjectCall("test.advance(0.2);")); });
  EXPECT_EQ(fast, "");
}

TEST_F(ReleaseTiming, ViewsOfOtherWorldsStay) {
  engine->registerView("plain", [this](const std::optional<nlohmann::json>&, NativeViewChannel) {
    return std::make_shared<SlowView>(wall);
  });
  ::testing::internal::CaptureStdout();
  // Registering the same name twice prints the collision warning, and the later factory is used.
  engine->registerView("plain", [this](const std::optional<nlohmann::json>&, NativeViewChannel) {
    return std::make_shared<SlowView>(wall);
  });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Vantrel: registerView(\"plain\") replaces an existing registration — plugin name collision? Last one "
            "wins.\n");
  engine->run("var element = {};");
  JSGlobalContextRef other = newScriptContext();
  ASSERT_TRUE(engine->nativeViews().create("plain", other, JSObjectMake(other, nullptr, nullptr)));
  // A release is limited to its own context, so the view made in the other context survives.
  engine->nativeViews().releaseAll(engine->currentContext());
  EXPECT_EQ(engine->nativeViews().instanceCount(), 1u);
  engine->nativeViews().releaseAll(other);
  EXPECT_EQ(engine->nativeViews().instanceCount(), 0u);
  // The test created this context itself, so it releases it here.
  JSGlobalContextRelease(other);
}

}  // namespace
}  // namespace vantrel::testing
