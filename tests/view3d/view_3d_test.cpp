// The 3D view over a recording stand-in for the 3D layer: the order of a frame's steps, paused and
// refused frames, drawable sizes, captures, pointer input and the frame clock's holders.
#include "fake_layer_3d.h"

#include "engine_test_world.h"

#include "engine/timer_manager.h"
#include "platform/view/events.h"
#include "platform/view/png.h"
#include "ui/creator_ui_store.h"
#include "viewer/zoduvor_izodar.h"

#include <glib.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace pv = platform::view;

class View3D : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    FakeLayer3D::current() = &fake;
    root = pv::View::make(pv::Rect(0, 0, 200, 100));
  }
  void TearDown() override {
    root.reset();
    // The layer answers every read-back in the end, whether its view is still there or not.
    while (!fake.readBacks.empty()) fake.land([](uint32_t, uint32_t) { return 0u; });
    FakeLayer3D::current() = nullptr;
    EngineTestWorld::TearDown();
  }

  std::shared_ptr<ZoduvorIZOdar> makeView(bool framebufferOnly = false, pv::Rect frame = pv::Rect(0, 0, 40, 30),
                                          double ratio = 1) {
    auto view = std::make_shared<ZoduvorIZOdar>(*engine, framebufferOnly, FakeLayer3D::layer());
    view->setPixelRatio(ratio);
    view->setFrame(frame);
    root->addSubview(view);
    fake.take();
    return view;
  }

  // Answers that the view gives on a later turn of the main loop arrive.
  static void laterTurns() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // The capture answers, as "none" or the PNG's size and its pixel at (x, y) as 0xRRGGBBAA.
  ZoduvorIZOdar::CaptureImageCallback recordCapture(std::vector<std::string>& answers, int x = 0, int y = 0) {
    return [&answers, x, y](std::optional<std::vector<uint8_t>> png) {
      if (!png) {
        answers.push_back("none");
        return;
      }
      char path[] = "/tmp/vantrel-capture-XXXXXX";
      const int fd = mkstemp(path);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, png->data(), png->size()), static_cast<ssize_t>(png->size()));
      close(fd);
      const pv::Image image = pv::readPng(path);
      std::remove(path);
      const pv::Image::Pixel p = image.pixel(x, y);
      char text[64];
      std::snprintf(text, sizeof text, "%dx%d %02x%02x%02x%02x", image.width(), image.height(), p.r, p.g, p.b, p.a);
      answers.push_back(text);
    };
  }

  void addLoop() {
    evaluateScript(engine->currentContext(), "var onTick = function () { test.report('tick'); };");
    JSContextRef context = engine->currentContext();
    JSValueRef fn = evaluateScript(context, "onTick");
    engine->timerManager().setLoop(ProtectedValue(context, fn));
  }

  FakeLayer3D fake;
  std::shared_ptr<pv::View> root;
};

TEST_F(View3D, AFrameTicksCopiesUpdatesBeginsRendersAndShowsItsReadBack) {
  auto view = makeView();
  addLoop();
  EXPECT_EQ(view->drawFrame(5000), ZoduvorIZOdar::FrameResult::Drawn);
  EXPECT_THAT(takeReports(), ElementsAre("tick"));
  EXPECT_THAT(fake.take(), ElementsAre("update 5000", "begin", "render 5000"));
  ASSERT_EQ(fake.readBacks.size(), 1u);
  EXPECT_EQ(view->pendingReadBacks(), 1);
  EXPECT_TRUE(view->image().isNull());  // nothing shows before the read-back lands
  fake.land([](uint32_t, uint32_t y) { return y < 15 ? 0xff000000u : 0x0000ff00u; });
  EXPECT_EQ(view->pendingReadBacks(), 0);
  ASSERT_EQ(view->image().width(), 40);
  EXPECT_EQ(view->image().pixel(0, 0), (pv::Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(view->image().pixel(0, 29), (pv::Image::Pixel{0, 0, 255, 255}));  // opaque, top row first
  EXPECT_EQ(view->layer().contents().surface(), view->image().surface());
}

TEST_F(View3D, PausedFramesRunNothingAndRefusedFramesStopAfterTheUpdate) {
  auto view = makeView();
  addLoop();
  engine->creatorUI().setRenderPaused(true);
  EXPECT_EQ(view->drawFrame(100), ZoduvorIZOdar::FrameResult::Paused);
  EXPECT_THAT(takeReports(), IsEmpty());
  EXPECT_THAT(fake.take(), IsEmpty());

  engine->creatorUI().setRenderPaused(false);
  fake.refuseFrames = 1;
  EXPECT_EQ(view->drawFrame(116), ZoduvorIZOdar::FrameResult::Refused);
  EXPECT_THAT(takeReports(), ElementsAre("tick"));
  EXPECT_THAT(fake.take(), ElementsAre("update 116", "begin refused"));
  fake.refuseFrames = 2;
  EXPECT_EQ(view->drawFrame(132, 3, 0), ZoduvorIZOdar::FrameResult::Drawn);
  EXPECT_THAT(fake.take(), ElementsAre("update 132", "begin refused", "begin refused", "begin", "render 132"));
}

TEST_F(View3D, DrawableSizesSetViewportDensityAndReadiness) {
  struct Case {
    pv::Rect frame;
    double ratio;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {pv::Rect(0, 0, 40, 30), 1, {"swapChain 40x30", "viewport 40x30", "density 1,1"}},
      {pv::Rect(0, 0, 40, 30), 2, {"swapChain 80x60", "viewport 80x60", "density 2,2"}},
      {pv::Rect(0, 0, 40.5, 30), 1.5, {"swapChain 60x45", "viewport 60x45", "density 1.48148,1.5"}},
      // Half a point counts as one: the density is the pixel width.
      {pv::Rect(0, 0, 0.5, 30), 4, {"swapChain 2x120", "viewport 2x120", "density 2,4"}},
  };
  for (const Case& c : cases) {
    engine->creatorUI().setReadyToRender(false);
    fake.swapChain = false;
    auto view = std::make_shared<ZoduvorIZOdar>(*engine, false, FakeLayer3D::layer());
    root->addSubview(view);
    view->setPixelRatio(c.ratio);
    EXPECT_THAT(fake.take(), IsEmpty()) << "no drawable while the view has no size";
    view->setFrame(c.frame);
    EXPECT_EQ(fake.take(), c.calls) << c.frame.width << " at " << c.ratio;
    EXPECT_TRUE(engine->creatorUI().readyToRender());
    view->removeFromSuperview();
    EXPECT_THAT(fake.take(), ElementsAre("destroySwapChain"));
  }

  auto view = makeView();
  engine->creatorUI().setReadyToRender(false);
  for (auto size : {std::pair{0.0, 600.0}, {600.0, 0.0}, {-1.0, 5.0}, {NAN, 5.0}}) {
    view->drawableSizeWillChange(size.first, size.second);
  }
  EXPECT_THAT(fake.take(), IsEmpty());
  EXPECT_FALSE(engine->creatorUI().readyToRender());
  EXPECT_EQ(view->drawableWidth(), 40u);
}

TEST_F(View3D, CapturesGoWithTheNextDrawnFrameAsTopFirstPng) {
  auto view = makeView();
  std::vector<std::string> answers;
  view->setCaptureImageCallback(recordCapture(answers, 0, 0));
  fake.refuseFrames = 1;
  view->drawFrame(16);
  EXPECT_TRUE(view->hasCaptureImageCallback());  // a refused frame keeps it
  view->drawFrame(32);
  EXPECT_FALSE(view->hasCaptureImageCallback());
  EXPECT_THAT(answers, IsEmpty());  // the read-back has not landed
  fake.land([](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? 0x112233ffu : 0u; });
  EXPECT_THAT(answers, IsEmpty());  // landing happens inside the engine: the answer comes later
  laterTurns();
  EXPECT_THAT(answers, ElementsAre("40x30 112233ff"));

  // The frame after a capture carries none.
  view->drawFrame(48);
  fake.land([](uint32_t, uint32_t) { return 0u; });
  laterTurns();
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(View3D, CapturesThatCannotBeMadeAnswerNone) {
  std::vector<std::string> answers;
  {
    // Replaced by a newer request: the older one hears none, and so does the newer one when the
    // view leaves, each on a later turn (never inside the request or the close that caused it).
    auto view = makeView();
    view->setCaptureImageCallback(recordCapture(answers));
    view->setCaptureImageCallback(recordCapture(answers));
    EXPECT_THAT(answers, IsEmpty());
    laterTurns();
    EXPECT_THAT(answers, ElementsAre("none"));
    view->removeFromSuperview();  // leaving with one waiting
    EXPECT_THAT(answers, ElementsAre("none"));
    EXPECT_FALSE(view->hasCaptureImageCallback());
    laterTurns();
    EXPECT_THAT(answers, ElementsAre("none", "none"));
  }
  answers.clear();
  {
    // In flight when the view leaves: none on a later turn, nothing more when the bytes land,
    // even before that turn.
    auto view = makeView();
    view->setCaptureImageCallback(recordCapture(answers));
    view->drawFrame(16);
    view->removeFromSuperview();
    EXPECT_THAT(answers, IsEmpty());
    fake.land([](uint32_t, uint32_t) { return 0xffffffffu; });
    laterTurns();
    EXPECT_THAT(answers, ElementsAre("none"));
  }
  answers.clear();
  {
    // Framebuffer-only: none with the next drawn frame.
    auto view = makeView(true);
    view->setCaptureImageCallback(recordCapture(answers));
    fake.refuseFrames = 1;
    view->drawFrame(16);
    EXPECT_THAT(answers, IsEmpty());
    view->drawFrame(32);
    EXPECT_THAT(answers, IsEmpty());  // answered after the frame
    laterTurns();
    EXPECT_THAT(answers, ElementsAre("none"));
    fake.land([](uint32_t, uint32_t) { return 0u; });
  }
  answers.clear();
  {
    // No scene drawn, then no 3D engine: none.
    auto view = makeView();
    fake.scene = false;
    view->setCaptureImageCallback(recordCapture(answers));
    view->drawFrame(16);
    fake.scene = true;
    fake.engine = false;
    view->setCaptureImageCallback(recordCapture(answers));
    EXPECT_EQ(view->drawFrame(32), ZoduvorIZOdar::FrameResult::Refused);
    EXPECT_THAT(answers, IsEmpty());
    laterTurns();
    EXPECT_THAT(answers, ElementsAre("none", "none"));
    EXPECT_THAT(fake.take(), ElementsAre("update 16", "begin", "render 16", "update 32"));
  }
}

// Survival is the point: the pixels land where no view is left to show them, which must touch
// nothing of the view (the sanitizer build sees any such touch).
TEST_F(View3D, ALateReadBackOfAGoneViewShowsNothing) {
  auto view = makeView();
  view->drawFrame(16);
  ASSERT_EQ(fake.readBacks.size(), 1u) << "a read-back is under way when the view goes";
  view.reset();
  root.reset();
  fake.land([](uint32_t, uint32_t) { return 0xff0000ffu; });
}

TEST_F(View3D, PressesPickAndStartADragThatMovesAndEnds) {
  auto view = makeView(false, pv::Rect(10, 20, 100, 50));
  fake.entities[{5, 7.5}] = 42;
  fake.entities[{25, 17.5}] = 43;
  eval("_creatorUI.registerTouchStartEvent(function (id, x, y, e) {"
       "  test.report(['start', id, x, y, e].join());"
       "  return {onMove: function (d) { test.report(['move', d.clientX, d.clientY, d.deltaX, d.deltaY].join()); },"
       "          onEnd: function (d) { test.report(['end', d.clientX, d.clientY, d.deltaX, d.deltaY].join()); }};"
       "});"
       "_creatorUI.registerTouchEndEvent(function (id, x, y, e) { test.report(['release', id, x, y, e].join()); });");
  struct Step {
    pv::EventType type;
    pv::Point at;
    pv::MouseButton button;
  };
  const Step steps[] = {
      {pv::EventType::MouseDown, {15, 27.5}, pv::MouseButton::Left},
      {pv::EventType::MouseDragged, {20, 30}, pv::MouseButton::Left},
      {pv::EventType::MouseDown, {15, 27.5}, pv::MouseButton::Right},  // other buttons do nothing
      {pv::EventType::MouseDragged, {35, 37.5}, pv::MouseButton::Left},
      {pv::EventType::MouseUp, {35, 37.5}, pv::MouseButton::Left},
      {pv::EventType::MouseDragged, {40, 40}, pv::MouseButton::Left},  // no tracker any more
  };
  for (const Step& step : steps) {
    const pv::Event event = pv::Event::mouse(step.type, step.at, step.button);
    if (step.type == pv::EventType::MouseDown) view->mouseDown(event);
    if (step.type == pv::EventType::MouseDragged) view->mouseDragged(event);
    if (step.type == pv::EventType::MouseUp) view->mouseUp(event);
  }
  EXPECT_THAT(takeReports(), ElementsAre("start,0,5,7.5,42", "move,10,10,5,2.5", "move,25,17.5,15,7.5",
                                         "end,25,17.5,0,0", "release,0,25,17.5,43"));
  EXPECT_THAT(fake.take(), ElementsAre("pick 5,7.5", "pick 25,17.5"));
  EXPECT_FALSE(engine->creatorUI().trackHandlers.has(0));
}

TEST_F(View3D, PressesWithoutACallbackOrWithANullResultKeepNoTracker) {
  auto view = makeView();
  const pv::Event press = pv::Event::mouse(pv::EventType::MouseDown, {5, 5});
  view->mouseDown(press);
  EXPECT_THAT(fake.take(), IsEmpty());  // no pick without a touch-start callback
  EXPECT_FALSE(engine->creatorUI().trackHandlers.has(0));

  eval("_creatorUI.registerTouchStartEvent(function () { test.report('start'); return null; });");
  view->mouseDown(press);
  EXPECT_THAT(takeReports(), ElementsAre("start"));
  EXPECT_FALSE(engine->creatorUI().trackHandlers.has(0));

  // A tracker without onMove hears no drags; without onEnd the release just drops it.
  eval("_creatorUI.registerTouchStartEvent(function () { return {}; });");
  view->mouseDown(press);
  EXPECT_TRUE(engine->creatorUI().trackHandlers.has(0));
  view->mouseDragged(pv::Event::mouse(pv::EventType::MouseDragged, {8, 8}));
  view->mouseUp(pv::Event::mouse(pv::EventType::MouseUp, {8, 8}));
  EXPECT_THAT(takeReports(), IsEmpty());
  EXPECT_FALSE(engine->creatorUI().trackHandlers.has(0));
  EXPECT_THAT(fake.take(), ElementsAre("pick 5,5", "pick 5,5"));  // no touch-end callback: no pick
}

TEST_F(View3D, KeysStopAtTheView) {
  auto view = makeView();
  EXPECT_TRUE(view->acceptsKeyFocus());
  view->keyDown(pv::Event::key(pv::EventType::KeyDown, 4, "KeyA"));
  view->keyUp(pv::Event::key(pv::EventType::KeyUp, 4, "KeyA"));
  EXPECT_THAT(fake.take(), IsEmpty());
}

// Shows the root as a window would, without a display.
class RootOnShow final : public pv::ViewHost {
 public:
  pv::Size contentSize() const override { return {200, 100}; }
  void show(pv::View& root) { attachRoot(root, this); }
  void hide(pv::View& root) { attachRoot(root, nullptr); }
};

std::shared_ptr<pv::View> coloured(pv::Rect frame, pv::Color colour) {
  auto view = pv::View::make(frame);
  view->layer().setBackgroundColor(colour);
  return view;
}

// Frames at the window's ticks update every time and render only when someone could see a
// picture that may differ from the last one rendered.
TEST_F(View3D, TickFramesRenderOnlyAPictureThatCanBeSeenAndHasChanged) {
  RootOnShow host;
  host.show(*root);
  fake.finishedReadBacks = 1000;
  auto view = makeView(false, pv::Rect(20, 10, 40, 30));
  const auto tick = [&](int64_t t) { return view->drawFrame(t, 1, 0, ZoduvorIZOdar::Render::WhenSeen); };
  EXPECT_EQ(tick(16), ZoduvorIZOdar::FrameResult::Drawn) << "the first frame renders";
  EXPECT_THAT(fake.take(), ElementsAre("update 16", "begin", "render 16"));
  EXPECT_EQ(tick(32), ZoduvorIZOdar::FrameResult::Skipped);
  EXPECT_THAT(fake.take(), ElementsAre("update 32", "land finished")) << "the last render's read-back lands";
  EXPECT_EQ(view->pendingReadBacks(), 0);
  EXPECT_EQ(view->layer().contents().surface(), view->image().surface()) << "the last picture stays";
  EXPECT_EQ(tick(48), ZoduvorIZOdar::FrameResult::Skipped);
  EXPECT_THAT(fake.take(), ElementsAre("update 48"));
  fake.changes += 1;
  EXPECT_EQ(tick(64), ZoduvorIZOdar::FrameResult::Drawn) << "the layer's count moved";
  EXPECT_EQ(tick(80), ZoduvorIZOdar::FrameResult::Skipped);
  EXPECT_EQ(view->drawFrame(96), ZoduvorIZOdar::FrameResult::Drawn) << "asked for, a frame always renders";
  EXPECT_EQ(view->updateCount(), 6u);
  EXPECT_EQ(view->renderCount(), 3u);

  // What hides the view, and what does not: each case with a change that would otherwise render.
  auto parent = pv::View::make(pv::Rect(0, 0, 200, 100));
  struct Case {
    const char* what;
    std::function<std::function<void()>()> apply;  // answers the undo
    bool seen;
  };
  const auto above = [&](pv::Rect frame, pv::Color colour, double radius = 0) {
    return [this, frame, colour, radius]() -> std::function<void()> {
      auto cover = coloured(frame, colour);
      cover->layer().setCornerRadius(radius);
      root->addSubview(cover);
      return [cover] { cover->removeFromSuperview(); };
    };
  };
  const pv::Color opaque = pv::Color::rgba(1, 1, 1);
  const Case cases[] = {
      {"hidden", [&] { view->setHidden(true); return std::function<void()>([&] { view->setHidden(false); }); }, false},
      {"transparent", [&] { view->layer().setOpacity(0); return std::function<void()>([&] { view->layer().setOpacity(1); }); }, false},
      {"an ancestor hidden",
       [&] {
         root->addSubview(parent);
         parent->addSubview(view);
         parent->setHidden(true);
         return std::function<void()>([&] {
           parent->setHidden(false);
           root->addSubview(view);
           parent->removeFromSuperview();
         });
       },
       false},
      {"no area", [&] { view->setFrame(pv::Rect(20, 10, 0, 30)); return std::function<void()>([&] { view->setFrame(pv::Rect(20, 10, 40, 30)); }); }, false},
      {"clipped away",
       [&] {
         root->layer().setMasksToBounds(true);
         view->setFrame(pv::Rect(300, 10, 40, 30));
         return std::function<void()>([&] {
           root->layer().setMasksToBounds(false);
           view->setFrame(pv::Rect(20, 10, 40, 30));
         });
       },
       false},
      {"not shown by a host", [&] { host.hide(*root); return std::function<void()>([&] { host.show(*root); }); }, false},
      {"covered by an opaque view above", above(pv::Rect(0, 0, 200, 100), opaque), false},
      {"covered exactly", above(pv::Rect(20, 10, 40, 30), opaque), false},
      {"covered in part", above(pv::Rect(20, 10, 39, 30), opaque), true},
      {"covered by a translucent view", above(pv::Rect(0, 0, 200, 100), pv::Color::rgba(1, 1, 1, 0.5)), true},
      {"covered by a rounded view", above(pv::Rect(0, 0, 200, 100), opaque, 8), true},
      {"an opaque view below",
       [&] {
         auto below = coloured(pv::Rect(0, 0, 200, 100), opaque);
         root->insertSubview(below, 0);
         return std::function<void()>([below] { below->removeFromSuperview(); });
       },
       true},
  };
  int64_t t = 100;
  for (const Case& c : cases) {
    EXPECT_EQ(tick(t += 16), ZoduvorIZOdar::FrameResult::Skipped) << c.what << ": nothing changed before";
    const std::function<void()> undo = c.apply();
    fake.changes += 1;
    fake.take();
    const auto result = tick(t += 16);
    EXPECT_EQ(result, c.seen ? ZoduvorIZOdar::FrameResult::Drawn : ZoduvorIZOdar::FrameResult::Skipped) << c.what;
    EXPECT_EQ(fake.take().front(), "update " + std::to_string(t)) << c.what << ": the update runs all the same";
    undo();
    EXPECT_EQ(tick(t += 16), c.seen ? ZoduvorIZOdar::FrameResult::Skipped : ZoduvorIZOdar::FrameResult::Drawn)
        << c.what << ": the first frame seen again renders";
  }
  host.hide(*root);
}

// A read-back the driver has not finished (its shaders still building) never holds a frame: the
// frames that follow land only what is finished, and the picture shows at the tick after the
// driver is done with it.
TEST_F(View3D, TickFramesNeverWaitForAReadBackOnItsWay) {
  RootOnShow host;
  host.show(*root);
  auto view = makeView(false, pv::Rect(20, 10, 40, 30));
  const auto tick = [&](int64_t t) { return view->drawFrame(t, 1, 0, ZoduvorIZOdar::Render::WhenSeen); };
  EXPECT_EQ(tick(16), ZoduvorIZOdar::FrameResult::Drawn);
  fake.take();
  for (int64_t t = 32; t <= 96; t += 16) {
    EXPECT_EQ(tick(t), ZoduvorIZOdar::FrameResult::Skipped);
    EXPECT_THAT(fake.take(), ElementsAre("update " + std::to_string(t), "land finished"));
    EXPECT_EQ(view->pendingReadBacks(), 1) << "still on its way at " << t;
  }
  EXPECT_EQ(view->layer().contents().surface(), nullptr) << "nothing shown yet";
  fake.finishedReadBacks = 1;  // the driver is done with it
  EXPECT_EQ(tick(112), ZoduvorIZOdar::FrameResult::Skipped);
  EXPECT_EQ(view->pendingReadBacks(), 0);
  EXPECT_EQ(view->layer().contents().surface(), view->image().surface()) << "the picture shows";
  fake.take();
  EXPECT_EQ(tick(128), ZoduvorIZOdar::FrameResult::Skipped);
  EXPECT_THAT(fake.take(), ElementsAre("update 128")) << "nothing more to land";
  host.hide(*root);
}

TEST_F(View3D, ACaptureRendersEvenWhenNothingCanBeSeen) {
  RootOnShow host;
  host.show(*root);
  auto view = makeView();
  const auto tick = [&](int64_t t) { return view->drawFrame(t, 1, 0, ZoduvorIZOdar::Render::WhenSeen); };
  tick(16);
  fake.land([](uint32_t, uint32_t) { return 0x336699ffu; });
  auto cover = coloured(root->bounds(), pv::Color::white());
  root->addSubview(cover);
  EXPECT_EQ(tick(32), ZoduvorIZOdar::FrameResult::Skipped);
  std::vector<std::string> answers;
  view->setCaptureImageCallback(recordCapture(answers, 5, 5));
  EXPECT_EQ(tick(48), ZoduvorIZOdar::FrameResult::Drawn);
  fake.land([](uint32_t, uint32_t) { return 0x336699ffu; });
  laterTurns();
  EXPECT_THAT(answers, ElementsAre("40x30 336699ff"));
  EXPECT_EQ(tick(64), ZoduvorIZOdar::FrameResult::Skipped);
  host.hide(*root);
}

TEST_F(View3D, OnlyTheFirstClockHolderTicksAndTheLastGivesTheClockBack) {
  AnimationManager& clock = engine->animationManager();
  clock.startDisplayLink();
  auto view = makeView();
  addLoop();
  int other = 0;
  clock.takeClock(&other);  // another scene view took the clock first
  EXPECT_FALSE(clock.hasDisplayLink());
  clock.takeClock(view.get());
  clock.takeClock(view.get());
  EXPECT_EQ(clock.clockHolderCount(), 2u);
  view->drawFrame(16);
  EXPECT_THAT(takeReports(), IsEmpty());  // the other holder ticks
  clock.releaseClock(&other);
  EXPECT_FALSE(clock.hasDisplayLink());
  view->drawFrame(32);
  EXPECT_THAT(takeReports(), ElementsAre("tick"));  // the next holder took over
  clock.releaseClock(&other);                        // not a holder: nothing
  clock.releaseClock(view.get());
  EXPECT_TRUE(clock.hasDisplayLink());
  EXPECT_FALSE(clock.useCustomUpdater());
  view->drawFrame(48);
  EXPECT_THAT(takeReports(), ElementsAre("tick"));  // in no window it ticks when asked to draw
}

}  // namespace
}  // namespace vantrel::testing
