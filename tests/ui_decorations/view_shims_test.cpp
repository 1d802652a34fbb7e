/*
 * Checks the small view helpers. colorFromHex32 unpacks RRGGBBAA bytes into a Color. The flag and
 * background shims keep their state on a view and its layer. setViewTransform, inside or outside
 * NodeAnimation::run, drives the "cuiTransform" layer animation. The NodeAnimations fixture
 * installs a SteppedClock so that animation time moves only when step() is called. step() advances
 * the clock, then the animations, then the main loop, so deferred blocks and completions run in
 * that order.
 */
#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "ui/decorations/color_hex32.h"
#include "ui/decorations/node_animation.h"
#include "ui/decorations/view_decorations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

using namespace platform::view;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

// Each byte is divided by 255. For example, 0x33 gives 51/255 = 0.2, and 0x80 in the alpha byte
// gives 128/255.
TEST(ColorHex32, ComponentsOverTwoFiftyFive) {
  const std::pair<std::uint32_t, Color> cases[] = {
      {0xFF000080, Color::rgba(1, 0, 0, 128 / 255.0)},
      {0x00000000, Color::rgba(0, 0, 0, 0)},
      {0x336699FF, Color::rgba(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1)},
  };
  for (const auto& [packed, color] : cases) EXPECT_EQ(colorFromHex32(packed), color) << std::hex << packed;
}

TEST(ViewShims, FlagsAndBackground) {
  auto view = View::make(Rect(0, 0, 10, 10));
  EXPECT_TRUE(isUserInteractionEnabled(*view));
  setUserInteractionEnabled(*view, false);
  EXPECT_FALSE(isUserInteractionEnabled(*view));
  // With interaction disabled, hitTest returns null even for a point inside the bounds.
  EXPECT_EQ(view->hitTest({5, 5}), nullptr);
  EXPECT_FALSE(didReportLayout(*view));
  setDidReportLayout(*view);
  EXPECT_TRUE(didReportLayout(*view));
  // overflowVisible is false, and backgroundColor is nullopt until one is set. Setting the colour
  // writes through to the layer, and setting nullopt clears the layer colour.
  EXPECT_FALSE(overflowVisible(*view));
  EXPECT_EQ(backgroundColor(*view), std::nullopt);
  setBackgroundColor(*view, Color::rgba(1, 0, 0));
  EXPECT_EQ(view->layer().backgroundColor(), Color::rgba(1, 0, 0));
  EXPECT_EQ(backgroundColor(*view), Color::rgba(1, 0, 0));
  setBackgroundColor(*view, std::nullopt);
  EXPECT_EQ(view->layer().backgroundColor(), std::nullopt);
}

class NodeAnimations : public ::testing::Test {
 protected:
  // The stepped clock must be the global animation clock before any view animates. Otherwise
  // presentation values would follow real time.
  void SetUp() override { setAnimationClock(clock); }
  // The main loop is drained first, so pending blocks still see the stepped clock. Only then is
  // the global clock cleared.
  void TearDown() override {
    pump();
    setAnimationClock(nullptr);
  }
  void step(double seconds) {
    clock->advance(seconds);
    advanceAnimations();
    pump();
  }
  // The main loop runs several rounds so that work queued during one round also gets a turn.
  static void pump() {
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>(10);
};

// For rotation(θ), a = cos θ and b = sin θ, so atan2(b, a) recovers θ.
double angleOf(const AffineTransform& t) { return std::atan2(t.b, t.a); }

// Outside an animation, the transform is held as a 0.0001 s animation that fills forwards. It
// shows at once and stays after the clock moves on. Setting identity removes it.
TEST_F(NodeAnimations, TransformOutsideAnAnimationTakesEffectAtOnce) {
  auto view = View::make(Rect(0, 0, 40, 40));
  const AffineTransform turn = AffineTransform::rotation(0.5);
  setViewTransform(*view, turn);
  EXPECT_EQ(viewTransform(*view), turn);
  const Animation* held = view->layer().animation("cuiTransform");
  ASSERT_NE(held, nullptr) << "a non-identity transform keeps a tiny animation on the layer";
  EXPECT_EQ(held->duration, 0.0001);
  EXPECT_NEAR(angleOf(view->layer().presentationTransform()), 0.5, 1e-9) << "shown before the clock moves on";
  step(0.001);
  EXPECT_NEAR(angleOf(view->layer().presentationTransform()), 0.5, 1e-9);
  EXPECT_NE(view->layer().animation("cuiTransform"), nullptr) << "it fills forwards and stays";

  setViewTransform(*view, AffineTransform::identity());
  EXPECT_EQ(view->layer().animation("cuiTransform"), nullptr);
  EXPECT_TRUE(view->layer().presentationTransform().isIdentity());
}

// run defers its block to the main loop. The animations exist only after a pump, and inFlight is
// true only while the block runs.
TEST_F(NodeAnimations, TransformInsideAnAnimationRunsFromWhatIsShown) {
  auto view = View::make(Rect(0, 0, 40, 40));
  bool done = false;
  bool ranInline = false;
  NodeAnimation::run(0.3, 0, [&] {
    EXPECT_TRUE(NodeAnimation::inFlight());
    EXPECT_EQ(NodeAnimation::duration(), 0.3);
    setViewTransform(*view, AffineTransform::rotation(std::numbers::pi / 2));
    view->layer().setOpacity(0);
  }, [&] { done = true; });
  ranInline = view->layer().animation("cuiTransform") != nullptr;
  EXPECT_FALSE(ranInline) << "the block never runs before the caller returns";
  EXPECT_FALSE(NodeAnimation::inFlight());
  pump();
  const Animation* turn = view->layer().animation("cuiTransform");
  ASSERT_NE(turn, nullptr);
  EXPECT_NEAR(turn->duration, 0.3, 1e-12);
  EXPECT_NE(view->layer().animation("opacity"), nullptr);
  EXPECT_FALSE(NodeAnimation::inFlight());

  // 0.15 s is half of 0.3 s, so the rotation from 0 to π/2 shows π/4 and the opacity going from 1
  // to 0 shows 0.5. Both match a linear timing at this point.
  step(0.15);
  EXPECT_NEAR(angleOf(view->layer().presentationTransform()), std::numbers::pi / 4, 1e-6);
  EXPECT_NEAR(view->layer().presentationOpacity(), 0.5, 1e-6);
  EXPECT_FALSE(done);
  // A new transform mid-way starts from the angle shown now.
  NodeAnimation::run(0.3, 0, [&] { setViewTransform(*view, AffineTransform::identity()); });
  pump();
  const Animation* back = view->layer().animation("cuiTransform");
  ASSERT_NE(back, nullptr);
  // The new animation's from value is the shown π/4, not the π/2 target of the replaced animation.
  EXPECT_NEAR(angleOf(std::get<AffineTransform>(back->from)), std::numbers::pi / 4, 1e-6);
  step(0.2);
  // The clock now reads 0.35 s, past the first group's 0.3 s. Its opacity has ended and its
  // transform was replaced, so the completion fires.
  EXPECT_TRUE(done) << "the first group completes once its animations ended or were replaced";
  // The clock now reads 0.55 s, past the second animation's end at 0.15 + 0.3 = 0.45 s.
  step(0.2);
  EXPECT_TRUE(view->layer().presentationTransform().isIdentity());
}

// A 0.05 s delay keeps the block from running on the first pump. pumpMainLoopUntil then waits, for
// at most 2 s, until the block has run.
TEST_F(NodeAnimations, DelayPostponesTheBlock) {
  bool ran = false;
  NodeAnimation::run(0.1, 0.05, [&] { ran = true; });
  pump();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ran; }, 2000ms));
  bool completed = false;
  // NaN duration and delay, with a null block, still lead to the completion being called.
  NodeAnimation::run(std::nan(""), std::nan(""), nullptr, [&] { completed = true; });  // bad numbers: at once
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return completed; }, 2000ms));
}

}  // namespace
