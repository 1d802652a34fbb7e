// animateTo and animateFrom on the animation style layer, sampled on the stepped clock: one-shot
// runs that commit into the inline style, loops with whole and fractional counts, restarts,
// cancelling, and the from-values.

#include "ui_bridge_fixture.h"

#include "ui/animation/view_animations.h"

namespace vantrel::testing {
namespace {

// Each test starts from one 100 x 100 red box on a full-size screen.
class AnimationTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    run(R"JS(
      var box = {type: "view", _style: {width: 100, height: 100, backgroundColor: "#ff0000"}};
      _creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [box]});
    )JS");
  }
  platform::view::Layer& layer() { return viewOf("box")->view().layer(); }
  // Reads the presentation value, the opacity shown at this point of a running animation, not the
  // model value.
  double shown() { return layer().presentationOpacity(); }
  // The opacity the node has without its animation layer.
  double baseOpacity() {
    // Disables the animation style layer and never re-enables it, so the value read is the one
    // from the lower layers; each test calls this as its last check.
    disableNodeLayer(handleFromValue(idOf("box")), kAnimationStyleLayer);
    return layer().opacity();
  }
};

TEST_F(AnimationTest, OneShotFadesAndCommitsIntoTheInlineStyle) {
  // A 500 ms run: 0.25 s is half-way, and the further 0.3 s takes the clock past the end.
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 500});");
  EXPECT_NEAR(shown(), 1, 0.01);
  step(0.25);
  EXPECT_NEAR(shown(), 0.5, 0.05) << "half-way on an ease-in-ease-out curve";
  step(0.3);
  EXPECT_NEAR(shown(), 0, 0.01);
  EXPECT_EQ(baseOpacity(), 0) << "the value now lives on the inline layer";
}

TEST_F(AnimationTest, WrongTypedTimingFallsBackAndNegativeCountsAsZero) {
  // Non-number duration and delay fall back to defaults: still above 0.2 after 0.2 s, at 0.2 after
  // 0.25 s.
  run("_creatorUI.animateTo(box._id, {opacity: 0.2, duration: 'slow', delay: 'later', layer: 5, commit: true});");
  step(0.2);
  EXPECT_GT(shown(), 0.2) << "0.225 s default";
  step(0.05);
  EXPECT_NEAR(shown(), 0.2, 0.01);
  // A negative duration and delay count as zero, so a 1 ms step finishes the run and commits it.
  run("_creatorUI.animateTo(box._id, {opacity: 0.6, duration: -300, delay: -50});");
  step(0.001);
  EXPECT_NEAR(layer().opacity(), 0.6, 0.01);
  EXPECT_NEAR(baseOpacity(), 0.6, 0.01);
}

TEST_F(AnimationTest, AlternatingLoopRunsForwardAndBackThenErasesItsValues) {
  // loop: 2 alternates direction, giving four 100 ms phases whose ends go 0, 1, 0, 1. Each phase
  // is sampled mid-way (0.05 s) and just after its end (0.11 s).
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: 2});");
  EXPECT_TRUE(ViewAnimations::isLooping(idOf("box")));
  std::vector<double> ends;
  for (int phase = 0; phase < 4; ++phase) {
    step(0.05);
    EXPECT_GT(shown(), 0.05) << "mid-way, phase " << phase;
    EXPECT_LT(shown(), 0.95) << "mid-way, phase " << phase;
    step(0.06);
    ends.push_back(shown());
  }
  EXPECT_EQ(ends, (std::vector<double>{0, 1, 0, 1}));
  EXPECT_FALSE(ViewAnimations::isLooping(idOf("box")));
  step(0.2);
  EXPECT_EQ(layer().opacity(), 1);
  EXPECT_EQ(baseOpacity(), 1) << "a finished loop never merges into the inline style";
}

TEST_F(AnimationTest, FractionalCountRunsOneMoreRestartUnit) {
  // A count of 1.5 in restart mode rounds up to two forward runs; the loop bound of 6 keeps a loop
  // that never ends from hanging the test.
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: 1.5, loopMode: 'restart'});");
  int forwards = 0;
  for (int i = 0; i < 6 && ViewAnimations::isLooping(idOf("box")); ++i) {
    step(0.11);
    ++forwards;
    EXPECT_NEAR(shown(), 1, 0.01) << "restart jumps back after each forward run";
  }
  EXPECT_EQ(forwards, 2);
  EXPECT_FALSE(ViewAnimations::isLooping(idOf("box")));
}

TEST_F(AnimationTest, NewAnimationCancelsALoopAndItsPendingSteps) {
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: true});");
  step(0.05);
  // The new one-shot cancels the loop at once; five 0.05 s steps (0.25 s) take it past its 100 ms
  // end.
  run("_creatorUI.animateTo(box._id, {opacity: 0.5, duration: 100});");
  EXPECT_FALSE(ViewAnimations::isLooping(idOf("box")));
  for (int i = 0; i < 5; ++i) step(0.05);
  EXPECT_NEAR(layer().opacity(), 0.5, 0.01);
  EXPECT_NEAR(baseOpacity(), 0.5, 0.01);
}

TEST_F(AnimationTest, LoopEndsWhenTheNodeIsHiddenOrForgotten) {
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: true});");
  step(0.11);
  // Hiding the node ends the loop within the next two periods.
  viewOf("box")->setShow(false);
  step(0.11);
  step(0.11);
  EXPECT_FALSE(ViewAnimations::isLooping(idOf("box")));
  viewOf("box")->setShow(true);
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: true});");
  const std::uint64_t id = idOf("box");
  EXPECT_TRUE(ViewAnimations::isLooping(id));
  // Forgetting the handle ends the loop at once, with no step needed.
  store().forgetHandle(id);
  EXPECT_FALSE(ViewAnimations::isLooping(id)) << "a forgotten node drops its generation";
}

TEST_F(AnimationTest, AnimateFromShowsTheValuesAtOnceAndReturns) {
  // animateFrom shows 0.2 at once and runs back to 1 over 200 ms; a loop key does not make it
  // loop.
  run("_creatorUI.animateFrom(box._id, {opacity: 0.2, duration: 200, loop: 3});");
  EXPECT_FALSE(ViewAnimations::isLooping(idOf("box"))) << "loop keys are not used";
  step(0.1);
  EXPECT_GT(shown(), 0.25);
  EXPECT_LT(shown(), 0.95);
  step(0.11);
  EXPECT_NEAR(layer().opacity(), 1, 0.01);
  // The spent from-values are reset, so a later animateTo does not bring them back.
  run("_creatorUI.animateTo(box._id, {width: 50, duration: 10});");
  step(0.02);
  EXPECT_NEAR(layer().opacity(), 1, 0.01);
}

TEST_F(AnimationTest, BadNodesAndStylesDoNothing) {
  run("_creatorUI.animateTo(box._id, {opacity: 0, duration: 100, loop: true});");
  // Null, missing, array and string styles, and ids 0, -1 and NaN, are each refused without
  // touching the running loop.
  run("_creatorUI.animateTo(box._id, null); _creatorUI.animateTo(box._id); _creatorUI.animateTo(box._id, [1]);"
      "_creatorUI.animateFrom(0, {opacity: 1}); _creatorUI.animateTo(-1, {opacity: 1});"
      "_creatorUI.animateTo(NaN, {opacity: 1}); _creatorUI.animateFrom(box._id, 'x');");
  EXPECT_TRUE(ViewAnimations::isLooping(idOf("box"))) << "nothing cancelled the loop";
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

TEST_F(AnimationTest, AHiddenNodeKeepsItsValuesOnTheAnimationLayer) {
  run("_creatorUI.animateTo(box._id, {opacity: 0.3, duration: 100});");
  // Hidden before its end: the value stays on the animation layer and is not merged into the
  // inline style.
  viewOf("box")->setShow(false);
  step(0.11);
  EXPECT_NEAR(layer().opacity(), 0.3, 0.01);
  EXPECT_NEAR(baseOpacity(), 1, 0.01) << "nothing was merged into the inline style";
}

TEST_F(AnimationTest, ASecondOneShotDuringTheFirstAppliesAtOnceAndBothCommit) {
  run("_creatorUI.animateTo(box._id, {opacity: 0.4, duration: 100});");
  step(0.05);
  // A second one-shot while the first is still running; both must end up in the inline style.
  run("_creatorUI.animateTo(box._id, {width: 30, duration: 100});");
  EXPECT_EQ(viewOf("box")->view().frame().width, 100) << "the call itself lays nothing out";
  step(0.2);
  step(0.2);
  EXPECT_NEAR(baseOpacity(), 0.4, 0.01);
}

// Survival is the point: the staging goes on with no node to write to (the sanitizer build sees
// any use of the removed node).
TEST_F(AnimationTest, AGetterThatRemovesTheNodeStopsTheStaging) {
  // The id is saved first, because the getter below removes the node.
  const std::uint64_t removed = idOf("box");
  run("var style = {opacity: 0}; Object.defineProperty(style, 'width', {enumerable: true, get: function () {"
      "  _creatorUI.closeScreen(); _creatorUI.openScreen({type: 'screen'}); return 10; }});"
      "_creatorUI.animateTo(box._id, style); _creatorUI.mergeStyle(box._id, style);");
  EXPECT_EQ(CreatorUIStore::getNode(removed), nullptr) << "the getter ran and took the node with its screen";
  // Stepping after the removal must not reach the removed node.
  step(0.3);
}

}  // namespace
}  // namespace vantrel::testing
