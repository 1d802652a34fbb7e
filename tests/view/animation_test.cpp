/*
 * Tests layer animation under a fixture that installs a stepped clock, so shown values change only
 * when a test moves that clock. step() advances the clock, runs advanceAnimations(), then pumps
 * the main loop so that completions and work posted there have run before the next check. Tests
 * set model values inside runAnimationGroup to get implicit animations, or add explicit Animation
 * records under a key. They then read presentation values, keys or composed pixels at chosen
 * times. Two standalone tests set up their own clock or ticker to check how often the clock is
 * read and how a frame ticker wakes.
 */
#include "pixel_support.h"

#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "platform/view/compositor.h"
#include "platform/view/frame_ticker.h"
#include "platform/view/view.h"

#include <glib.h>

#include <numbers>

using namespace platform::view;
using viewtest::pixelNear;

namespace {

class Animations : public ::testing::Test {
 protected:
  // Installs the fixture's clock as the one animations read, before any layer in the test is made.
  void SetUp() override { setAnimationClock(clock); }
  void TearDown() override {
    // Settles before clearing the clock so completion handlers still queued on the main loop run
    // while the clock is in place.
    settle();
    setAnimationClock(nullptr);
  }
  // Moves time and lets the driver and the main loop do their work.
  void step(double seconds) {
    // Order matters: advanceAnimations() must see the new time, and settle() then runs the
    // completions it scheduled.
    clock->advance(seconds);
    advanceAnimations();
    settle();
  }
  static void settle() {
    // A fixed five turns rather than a wait-until; the tests rely on completions posted to the
    // loop having run by then.
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  // Only the duration is set, so every other group option keeps its default; done may be empty.
  static void inGroup(double duration, const std::function<void()>& changes, std::function<void()> done = {}) {
    AnimationGroupOptions options;
    options.duration = duration;
    runAnimationGroup(options, changes, std::move(done));
  }

  // Shared so the fixture and the animation system hold the same clock object that step()
  // advances.
  std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>(100);
};

TEST_F(Animations, ChangesOutsideAGroupTakeEffectAtOnce) {
  // Without an enclosing group the setters create no animations, so what is shown equals the model
  // at once.
  auto layer = Layer::make();
  layer->setOpacity(0.2);
  layer->setFrame({1, 2, 3, 4});
  layer->setTransform(AffineTransform::scale(2, 2));
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_EQ(layer->presentationOpacity(), 0.2);
  EXPECT_FALSE(hasRunningAnimations());
}

TEST_F(Animations, OpacityFrameAndTransformRunFromStartThroughMiddleToEnd) {
  auto layer = Layer::make();
  layer->setFrame({0, 0, 10, 10});
  // One 1-second group animates three properties together; the checks run at 0, 0.5, 0.75 and 1
  // second.
  inGroup(1.0, [&] {
    layer->setOpacity(0);
    layer->setFrame({100, 0, 30, 10});
    layer->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  });
  // The keys appear in the order the setters ran inside the group.
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"opacity", "frame", "transform"}));
  // Model values change at once; what is shown follows the clock.
  EXPECT_EQ(layer->opacity(), 0);
  EXPECT_EQ(layer->presentationOpacity(), 1);
  EXPECT_EQ(layer->presentationFrame(), Rect(0, 0, 10, 10));
  EXPECT_TRUE(hasRunningAnimations());

  step(0.5);  // ease-in-ease-out is symmetric: halfway in time is halfway in value
  EXPECT_NEAR(layer->presentationOpacity(), 0.5, 1e-6);
  // Worked numbers: x runs 0 to 100 and width runs 10 to 30, so a curve value of 0.5 gives x 50
  // and width 20.
  EXPECT_NEAR(layer->presentationFrame().x, 50, 1e-4);
  EXPECT_NEAR(layer->presentationFrame().width, 20, 1e-4);
  const AffineTransform t = layer->presentationTransform();
  // The angle is read back from the matrix with atan2(b, a); a quarter turn halfway gives pi/4.
  EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 4, 1e-4);

  step(0.25);  // the curve is past linear at three quarters
  // Opacity runs 1 to 0, so a curve value above 0.75 at three quarters of the time shows below
  // 0.25.
  EXPECT_LT(layer->presentationOpacity(), 0.25);

  step(0.25);
  EXPECT_EQ(layer->presentationOpacity(), 0);
  EXPECT_EQ(layer->presentationFrame(), Rect(100, 0, 30, 10));
  // At the end the driver in step() removes the finished animations, so no keys remain.
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_FALSE(hasRunningAnimations());
}

TEST_F(Animations, ANewAnimationStartsFromWhatIsShownAndReplacesTheKeyedOne) {
  auto layer = Layer::make();
  std::vector<bool> firstEnded;
  Animation first;
  first.property = AnimatedProperty::Opacity;
  first.from = 0.0;
  first.to = 1.0;
  first.duration = 1;
  first.timing = TimingFunction::Linear;
  first.completion = [&](bool finished) { firstEnded.push_back(finished); };
  layer->addAnimation("opacity", first);
  // Linear from 0 to 1 over one second, so 0.4 seconds in shows 0.4.
  step(0.4);
  EXPECT_NEAR(layer->presentationOpacity(), 0.4, 1e-9);

  layer->setOpacity(0.5);  // model change; the animation still shows
  // The group adds a new animation under the same "opacity" key, replacing the explicit one.
  inGroup(1.0, [&] { layer->setOpacity(0); });
  ASSERT_EQ(layer->animationKeys().size(), 1u);
  const Animation* replaced = layer->animation("opacity");
  ASSERT_NE(replaced, nullptr);
  // The new animation starts from 0.4, the value shown, not from the model's 0.5.
  EXPECT_NEAR(std::get<double>(replaced->from), 0.4, 1e-9);
  // The replaced animation's completion comes through the main loop, so the loop is pumped before
  // it is checked for false.
  settle();
  EXPECT_EQ(firstEnded, (std::vector<bool>{false}));
  step(1.0);
  // The replaced completion has still run only once after the new animation finishes.
  EXPECT_EQ(firstEnded.size(), 1u);
  EXPECT_EQ(layer->presentationOpacity(), 0);
}

TEST_F(Animations, TransactionsTurnImplicitAnimationOffInsideAGroup) {
  auto layer = Layer::make();
  inGroup(1.0, [&] {
    // While this Transaction is alive the setters in the group make no implicit animation.
    Transaction quiet;
    layer->setFrame({5, 5, 5, 5});
  });
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_EQ(layer->presentationFrame(), Rect(5, 5, 5, 5));
  AnimationGroupOptions off;
  // Turning off allowsImplicitAnimation does the same for a whole group.
  off.allowsImplicitAnimation = false;
  runAnimationGroup(off, [&] { layer->setOpacity(0.5); });
  EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(Animations, FillForwardsKeepsTheEndValueUntilRemoved) {
  auto layer = Layer::make();
  Animation slide;
  // TranslationX runs from 0 to -80 over 0.3 seconds, so at 0.15 seconds it shows -40.
  slide.property = AnimatedProperty::TranslationX;
  slide.from = 0.0;
  slide.to = -80.0;
  slide.duration = 0.3;
  // With fillForwards and removedOnCompletion false, the end value stays shown and the animation
  // stays under its key.
  slide.fillForwards = true;
  slide.removedOnCompletion = false;
  layer->addAnimation("slide", slide);
  step(0.15);
  EXPECT_NEAR(layer->presentationTransform().tx, -40, 1e-6);
  step(1.0);
  EXPECT_EQ(layer->presentationTransform().tx, -80);
  EXPECT_NE(layer->animation("slide"), nullptr);
  // A held animation that no longer changes does not count as running.
  EXPECT_FALSE(hasRunningAnimations());  // nothing moves any more
  layer->removeAnimation("slide");
  // Once the animation is removed, the model translation of 0 shows again.
  EXPECT_EQ(layer->presentationTransform().tx, 0);
}

TEST_F(Animations, DelayHoldsTheModelValueUntilTheStart) {
  auto layer = Layer::make();
  Animation fade;
  fade.property = AnimatedProperty::Opacity;
  fade.from = 0.0;
  fade.to = 1.0;
  fade.duration = 1;
  // During the half-second delay the model's 0.7 shows, not the from value 0.
  fade.delay = 0.5;
  fade.timing = TimingFunction::Linear;
  layer->setOpacity(0.7);
  layer->addAnimation("fade", fade);
  step(0.25);
  EXPECT_EQ(layer->presentationOpacity(), 0.7);
  step(0.5);
  // At 0.75 seconds the linear run is 0.25 seconds into its one second, giving 0.25.
  EXPECT_NEAR(layer->presentationOpacity(), 0.25, 1e-9);
}

TEST_F(Animations, GroupCompletionWaitsForEveryAnimationAndNeverRunsInline) {
  // Group a ends at 0.5 seconds. Group b's own duration is 0.2 seconds, but its explicit
  // one-second animation keeps its completion waiting. At steps 0.3, 0.6 and 1.1 done reads 0, 1
  // and 11.
  auto a = Layer::make(), b = Layer::make();
  int done = 0;
  inGroup(0.5, [&] { a->setOpacity(0); }, [&] { ++done; });
  inGroup(0.2, [&] {
    b->setOpacity(0);
    Animation longer;
    longer.property = AnimatedProperty::TranslationY;
    longer.from = 0.0;
    longer.to = 10.0;
    longer.duration = 1.0;
    b->addAnimation("drop", longer);  // explicit animations count too
  }, [&] { done += 10; });
  int empty = 0;
  inGroup(0.5, [] {}, [&] { ++empty; });
  EXPECT_EQ(empty, 0) << "a group without animations completes at the next turn, not inline";
  settle();
  EXPECT_EQ(empty, 1);

  step(0.3);
  EXPECT_EQ(done, 0);
  step(0.3);
  EXPECT_EQ(done, 1);
  step(0.5);
  EXPECT_EQ(done, 11);
}

TEST_F(Animations, ComposedFramesShowThePresentationValues) {
  // A 20-point black block slides from x 0 to 80 over one second across a white 100-point strip.
  auto root = View::make(Rect(0, 0, 100, 20));
  root->layer().setBackgroundColor(Color::white());
  auto block = View::make(Rect(0, 0, 20, 20));
  block->layer().setBackgroundColor(Color::black());
  root->addSubview(block);
  Compositor compositor;
  // Composed once before the change so the later compositions follow an earlier frame of the same
  // compositor.
  compositor.compose(root->layer(), {100, 20});
  inGroup(1.0, [&] { block->setFrame({80, 0, 20, 20}); });
  // The view's model frame is the target as soon as the group returns.
  EXPECT_EQ(block->frame(), Rect(80, 0, 20, 20));
  step(0.5);
  const Image& mid = compositor.compose(root->layer(), {100, 20});
  // At half time x is 40, so the block covers 40 to 60: pixel 45 is black and pixels 5 and 85 are
  // white.
  EXPECT_TRUE(pixelNear(mid, 45, 10, 0, 0, 0));
  EXPECT_TRUE(pixelNear(mid, 5, 10, 255, 255, 255));
  EXPECT_TRUE(pixelNear(mid, 85, 10, 255, 255, 255));
  step(0.5);
  const Image& end = compositor.compose(root->layer(), {100, 20});
  // At the end the block covers 80 to 100.
  EXPECT_TRUE(pixelNear(end, 85, 10, 0, 0, 0));
  EXPECT_TRUE(pixelNear(end, 45, 10, 255, 255, 255));
}

// Composing without advancing the animations in between still shows the moving values.
TEST_F(Animations, CompositionFollowsTheClockOnItsOwn) {
  auto root = View::make(Rect(0, 0, 100, 20));
  root->layer().setBackgroundColor(Color::white());
  auto block = View::make(Rect(0, 0, 20, 20));
  block->layer().setBackgroundColor(Color::black());
  root->addSubview(block);
  Compositor compositor;
  compositor.compose(root->layer(), {100, 20});
  inGroup(1.0, [&] { block->setFrame({80, 0, 20, 20}); });
  // Only the clock moves here, with no advanceAnimations() call, yet composing shows the halfway
  // position.
  clock->advance(0.5);
  EXPECT_TRUE(pixelNear(compositor.compose(root->layer(), {100, 20}), 45, 10, 0, 0, 0));
  clock->advance(0.6);  // ended, not yet removed by the driver
  const Image& end = compositor.compose(root->layer(), {100, 20});
  EXPECT_TRUE(pixelNear(end, 85, 10, 0, 0, 0));
  EXPECT_TRUE(pixelNear(end, 45, 10, 255, 255, 255));
  // Now the driver removes the ended animation. Two compositions follow, so the second should find
  // nothing changed.
  advanceAnimations();
  compositor.compose(root->layer(), {100, 20});
  compositor.compose(root->layer(), {100, 20});
  EXPECT_TRUE(compositor.lastStats().damage.isEmpty()) << "a finished animation leaves nothing to redraw";
}

TEST_F(Animations, BadDurationsEndAtOnce) {
  auto layer = Layer::make();
  // Zero, negative and NaN durations are each tried under the same key "x".
  for (double duration : {0.0, -1.0, std::nan("")}) {
    Animation a;
    a.property = AnimatedProperty::Opacity;
    a.from = 0.0;
    a.to = 1.0;
    a.duration = duration;
    layer->addAnimation("x", a);
    // The to value shows at once, before any step.
    EXPECT_EQ(layer->presentationOpacity(), 1);
    // A step of zero time is enough for the driver to remove it.
    step(0);
    EXPECT_TRUE(layer->animationKeys().empty());
  }
}

// The clock as compositions read it: every reading counted.
class CountingClock final : public AnimationClock {
 public:
  // Counts every reading; reads is mutable so the const now() can count.
  double now() const override {
    ++reads;
    return time;
  }
  mutable int reads = 0;
  double time = 100;
};

// A composition reads the clock at most once, whatever the number of layers and animated
// properties, and not at all while nothing animates.
TEST(AnimationClockReadings, OneReadingPerCompositionAndNoneWhileNothingAnimates) {
  auto counting = std::make_shared<CountingClock>();
  setAnimationClock(counting);
  auto root = View::make(Rect(0, 0, 200, 100));
  std::vector<std::shared_ptr<View>> blocks;
  for (int i = 0; i < 20; ++i) {
    blocks.push_back(View::make(Rect(i * 10, 0, 10, 10)));
    blocks.back()->layer().setBackgroundColor(Color::black());
    root->addSubview(blocks.back());
  }
  Compositor compositor;
  compositor.compose(root->layer(), {200, 100});
  // Changing a still layer's colour damages the frame but needs no clock reading.
  blocks[3]->layer().setBackgroundColor(Color::white());
  // Reset so that only the readings of the next composition are counted.
  counting->reads = 0;
  compositor.compose(root->layer(), {200, 100});
  EXPECT_FALSE(compositor.lastStats().damage.isEmpty());
  EXPECT_EQ(counting->reads, 0) << "still layers need no clock";

  AnimationGroupOptions options;
  options.duration = 1;
  runAnimationGroup(options, [&] {
    // Three blocks each get a frame and an opacity animation, six animations in all.
    for (int i : {1, 5, 9}) {
      blocks[i]->setFrame(Rect(i * 10, 50, 10, 10));
      blocks[i]->layer().setOpacity(0.5);
    }
  });
  // Halfway through the one-second group; y runs 0 to 50, so 25 shows.
  counting->time += 0.5;
  counting->reads = 0;
  compositor.compose(root->layer(), {200, 100});
  EXPECT_EQ(counting->reads, 1) << "three animated layers, two properties each, one reading";
  EXPECT_NEAR(blocks[5]->layer().presentationFrame().y, 25, 1e-9) << "half-way through the animation";
  // No fixture here, so the clock is cleared and the loop pumped by hand.
  setAnimationClock(nullptr);
  for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
}

// A change after a quiet spell longer than a tick is shown by the next turn of the main loop,
// not a whole tick later.
TEST(FrameTickerWake, AChangeAfterAQuietSpellTicksAtOnce) {
  int ticks = 0;
  bool busy = true;
  // The ticker calls the first lambda on each tick and keeps ticking while the second returns
  // true.
  FrameTicker ticker({}, [&] { ++ticks; }, [&] { return busy; });
  // Waits for one tick, then for the ticker to stop once busy is false.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return ticks > 0; }, std::chrono::milliseconds(5000)));
  busy = false;
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !ticker.isTicking(); }, std::chrono::milliseconds(5000)));
  // Well over a tick of quiet.
  g_usleep(3 * FrameTicker::kTickMilliseconds * 1000);
  const int before = ticks;
  auto layer = Layer::make();
  // A setter outside any group must wake the ticker at once.
  layer->setOpacity(0.5);
  EXPECT_TRUE(ticker.isTicking());
  // Up to three non-blocking turns of the default main context must deliver exactly one tick.
  for (int i = 0; i < 3 && ticks == before; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ticks, before + 1) << "the woken ticker waited for a timer";
}

TEST_F(Animations, TimingCurves) {
  // Linear returns its input; ease-in is below and ease-out above the midpoint, ease-in-ease-out
  // meets it, and input past 1 gives 1.
  EXPECT_EQ(applyTiming(TimingFunction::Linear, 0.3), 0.3);
  EXPECT_NEAR(applyTiming(TimingFunction::EaseInEaseOut, 0.5), 0.5, 1e-6);
  EXPECT_LT(applyTiming(TimingFunction::EaseIn, 0.5), 0.5);
  EXPECT_GT(applyTiming(TimingFunction::EaseOut, 0.5), 0.5);
  EXPECT_EQ(applyTiming(TimingFunction::EaseInEaseOut, 2), 1);
}

}  // namespace
