// The toast presenter on the stepped clock: geometry, fades, the pause and the queue.

#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "platform/view/view.h"
#include "ui/toasts/toast_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace pv = platform::view;
using vantrel::ToastView;

// Fixture that drives the toast with a stepped clock, so its animations move only when step()
// advances it. TearDown settles first and then removes the clock, so no later test sees it.
class Toasts : public ::testing::Test {
 protected:
  void SetUp() override { pv::setAnimationClock(clock); }
  void TearDown() override {
    settle();
    pv::setAnimationClock(nullptr);
  }
  void step(double seconds) {
    // The clock is advanced first, then the animations are advanced against it, then the main loop
    // is pumped, so that completions posted there start the next phase.
    clock->advance(seconds);
    pv::advanceAnimations();
    settle();
  }
  // Small steps, so that each completion starts the next phase close to its own start.
  void run(double seconds) {
    // Runs about seconds / 0.05 steps. The 1e-9 margin keeps a running sum that lands a hair below
    // the target from adding one extra step.
    for (double done = 0; done < seconds - 1e-9; done += 0.05) step(0.05);
  }
  static void settle() {
    // Pumps a fixed five times, so work posted by work run in an earlier pump also gets its turn.
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  // The toast counts as shown while the host is its superview.
  bool shown() const { return toast->superview() == host.get(); }

  std::shared_ptr<pv::SteppedClock> clock = std::make_shared<pv::SteppedClock>(10);
  std::shared_ptr<pv::View> host = pv::View::make(pv::Rect(0, 0, 800, 600));
  std::shared_ptr<ToastView> toast = pv::View::make<ToastView>();
};

TEST_F(Toasts, StartsIdleWithItsLook) {
  EXPECT_FALSE(toast->isShowing());
  EXPECT_TRUE(toast->messageQueue().empty());
  EXPECT_EQ(toast->label().text(), "");
  EXPECT_EQ(toast->label().textStyle().size, 15);
  EXPECT_EQ(toast->label().textStyle().weight, 500);
  EXPECT_EQ(toast->label().textStyle().alignment, pv::TextAlignment::Center);
  ASSERT_TRUE(toast->layer().backgroundColor().has_value());
  EXPECT_DOUBLE_EQ(toast->layer().backgroundColor()->alpha, 0.7);
  EXPECT_DOUBLE_EQ(toast->layer().cornerRadius(), 12);
  EXPECT_TRUE(toast->layer().masksToBounds());
}

TEST_F(Toasts, ShortMessageBoxIsTextPlusPaddingSixtyAboveTheBottom) {
  toast->createToast("Hi", 1000, host);
  ASSERT_TRUE(shown());
  // The label may use 80% of the 800-point host less 24 points of padding, so 616. The box is the
  // text plus 12 points on each side and 8 above and below, and its bottom sits 60 points above
  // the host's bottom, at 540.
  const pv::Size text = toast->label().fittingSize(0.8 * 800 - 24);
  const pv::Rect box = toast->frame();
  EXPECT_DOUBLE_EQ(box.width, text.width + 24);
  EXPECT_DOUBLE_EQ(box.height, text.height + 16);
  EXPECT_DOUBLE_EQ(box.x, (800 - box.width) / 2);
  EXPECT_DOUBLE_EQ(box.y + box.height, 600 - 60);
  EXPECT_EQ(toast->label().frame(), pv::Rect(12, 8, box.width - 24, box.height - 16));
}

TEST_F(Toasts, LongMessageWrapsWithinFourFifthsOfTheHost) {
  std::string message;
  for (int i = 0; i < 40; ++i) message += "wrapping words ";
  toast->createToast(message, 1000, host);
  const pv::Rect box = toast->frame();
  // Forty repetitions of the phrase cannot fit on one line, so the box takes the full 0.8 × 800 =
  // 640 and grows to more than one 15-point line plus 16 points of padding.
  EXPECT_DOUBLE_EQ(box.width, 0.8 * 800);
  EXPECT_GT(box.height, 2 * 15 + 16);  // more than one line
  EXPECT_DOUBLE_EQ(box.y + box.height, 540);
}

TEST_F(Toasts, FadesInStaysFadesOutAndLeaves) {
  toast->createToast("Saved", 1000, host);
  EXPECT_TRUE(toast->isShowing());
  // The toast starts at opacity 0, is partly visible after 0.15 s, and is fully opaque by 0.35 s.
  // With a 1000 ms pause it is still opaque at 1.05 s, fading at 1.65 s, and gone by 2.05 s.
  EXPECT_DOUBLE_EQ(toast->layer().presentationOpacity(), 0);
  step(0.15);
  EXPECT_GT(toast->layer().presentationOpacity(), 0);
  EXPECT_LT(toast->layer().presentationOpacity(), 1);
  run(0.2);
  EXPECT_DOUBLE_EQ(toast->layer().presentationOpacity(), 1);
  run(0.7);  // within the one-second pause
  EXPECT_TRUE(shown());
  EXPECT_DOUBLE_EQ(toast->layer().presentationOpacity(), 1);
  run(0.6);  // pause over, fading out
  EXPECT_LT(toast->layer().presentationOpacity(), 1);
  run(0.4);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(toast->isShowing());
  EXPECT_TRUE(toast->messageQueue().empty());
}

TEST_F(Toasts, ThreeToastsShowOneAfterAnotherInOrder) {
  toast->createToast("one", 500, host);
  toast->createToast("two", 500, host);
  toast->createToast("three", 500, host);
  // The queue holds all three messages, including the one being shown.
  EXPECT_EQ(toast->messageQueue().size(), 3u);
  EXPECT_EQ(toast->label().text(), "one");
  std::vector<std::string> seen{"one"};
  // Each change of label text is recorded until the toast stops showing; 100 steps bound the loop
  // at 5 s of clock time.
  for (int i = 0; i < 100 && toast->isShowing(); ++i) {
    step(0.05);
    if (toast->isShowing() && toast->label().text() != seen.back()) seen.push_back(toast->label().text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_FALSE(shown());
}

TEST_F(Toasts, ZeroOrNegativeDurationGivesNoPause) {
  // A negative duration leaves only the fades, so the toast is gone within 0.7 s.
  toast->createToast("quick", -5, host);
  run(0.35);  // faded in, and the pause already over
  run(0.35);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(toast->isShowing());
}

TEST_F(Toasts, HostGoneKeepsTheMessageFirstForTheNextHost) {
  {
    auto gone = pv::View::make(pv::Rect(0, 0, 400, 300));
    std::weak_ptr<pv::View> weak = gone;
    // The host is removed and destroyed while "first" is showing. The weak pointer confirms that
    // nothing else kept it alive.
    toast->createToast("first", 100, gone);
    toast->removeFromSuperview();
    gone.reset();
    ASSERT_TRUE(weak.expired());
  }
  // The first toast was shown, so it finishes its fades without a host.
  run(1.0);
  EXPECT_FALSE(toast->isShowing());

  // A queued message whose host vanished before its turn waits for the next host.
  auto other = pv::View::make(pv::Rect(0, 0, 400, 300));
  toast->createToast("a", 100, other);
  toast->createToast("b", 100, other);
  // "a" is already showing when its host goes, so it finishes. "b" waits in the queue because its
  // host is gone by its turn.
  toast->removeFromSuperview();
  other.reset();
  run(1.0);
  EXPECT_FALSE(toast->isShowing());
  ASSERT_EQ(toast->messageQueue().size(), 1u);
  EXPECT_EQ(toast->messageQueue().front().first, "b");
  // A new message with a live host shows the waiting "b" first.
  toast->createToast("c", 100, host);
  EXPECT_EQ(toast->label().text(), "b");
  EXPECT_TRUE(shown());
}

TEST_F(Toasts, HugeDurationIsAcceptedAndKeepsTheToast) {
  // The largest 32-bit integer is accepted as a duration, and the toast is still up after 1 s.
  toast->createToast("long", 2147483647LL, host);
  run(1.0);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(toast->isShowing());
}

}  // namespace
