/*
 * Tests for the event dispatcher: which view a point hits, where mouse, wheel and key events go,
 * and what monitors see. Recorder views append a name, an event kind and the point in their own
 * coordinates to a shared Log, so each test compares one ordered list of strings. Scene stacks a
 * pass-through overlay over plain recorders and puts a Keeper button inside it, so one tree covers
 * pass-through, capture by a parent and bubbling. Each test builds a fresh Scene and drives it
 * through its own dispatcher.
 */
#include "platform/view/event_dispatcher.h"
#include "platform/view/view.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <numbers>

using namespace platform::view;

namespace {

// Shared by every Recorder in a scene, so the order of the lines is the order in which the views
// were reached.
struct Log {
  std::vector<std::string> lines;
};

// Records what reaches it, with the location in its own space.
class Recorder : public View {
 public:
  // With passOn set, wheel events go to the base View instead of being logged; the tests show them
  // reaching the superview.
  Recorder(std::string name, Log& log, Rect frame, bool passOn = false)
      : View(frame), name_(std::move(name)), log_(log), passOn_(passOn) {}

  void mouseDown(const Event& e) override { note("down", e); }
  void mouseDragged(const Event& e) override { note("drag", e); }
  void mouseUp(const Event& e) override { note("up", e); }
  void wheel(const Event& e) override {
    if (passOn_) return View::wheel(e);
    note("wheel", e);
  }
  void keyDown(const Event& e) override { log_.lines.push_back(name_ + " key " + e.keyName); }

 private:
  // Converts the window point to this view's space and rounds it; for example a press at (20,20)
  // on "left", framed at (10,10), logs "10,10".
  void note(const char* what, const Event& e) {
    const Point p = convertFromWindow(e.location);
    log_.lines.push_back(name_ + " " + what + " " + std::to_string(int(std::lround(p.x))) + "," +
                         std::to_string(int(std::lround(p.y))));
  }
  std::string name_;
  Log& log_;
  bool passOn_;
};

// A container that never takes presses itself, only its descendants do.
class PassThrough : public View {
 public:
  using View::View;
  // Returning null when the hit is the overlay itself lets the search fall through to views
  // beneath it, while its children still win.
  View* hitTest(Point p) override {
    View* hit = View::hitTest(p);
    return hit == this ? nullptr : hit;
  }
};

// Takes every press in its frame; its children never see one.
class Keeper : public Recorder {
 public:
  using Recorder::Recorder;
  // Answers from its own frame without asking its children, so "inside" never becomes the target.
  View* hitTest(Point p) override {
    if (!isUserInteractionEnabled() || isHidden()) return nullptr;
    return frame().contains(p) ? this : nullptr;
  }
};

struct Scene {
  Log log;
  std::shared_ptr<Recorder> root = std::make_shared<Recorder>("root", log, Rect(0, 0, 200, 200));
  std::shared_ptr<PassThrough> overlay = std::make_shared<PassThrough>(Rect(0, 0, 200, 200));
  std::shared_ptr<Recorder> left = std::make_shared<Recorder>("left", log, Rect(10, 10, 50, 50));
  std::shared_ptr<Keeper> button = std::make_shared<Keeper>("button", log, Rect(100, 10, 60, 40));
  std::shared_ptr<Recorder> inside = std::make_shared<Recorder>("inside", log, Rect(0, 0, 10, 10));
  std::shared_ptr<Recorder> bubbling = std::make_shared<Recorder>("bubbling", log, Rect(10, 100, 50, 50), true);
  EventDispatcher dispatcher{root};

  // The overlay is added after "left" and "bubbling", and the tests show it being tried first, yet
  // points on its empty area still reach them or the root.
  Scene() {
    root->addSubview(left);
    root->addSubview(bubbling);
    root->addSubview(overlay);
    overlay->addSubview(button);
    button->addSubview(inside);
  }
};

TEST(Events, HitTestingHonoursOrderOverridesHiddenAndInteraction) {
  Scene s;
  struct Case {
    Point point;
    const View* expected;
  };
  const Case cases[] = {
      {{20, 20}, s.left.get()},      // through the pass-through overlay to the view beneath
      {{150, 150}, s.root.get()},    // empty overlay area: the root
      {{105, 15}, s.button.get()},   // the keeper takes presses meant for its child
      {{300, 10}, nullptr},          // outside everything
  };
  for (const Case& c : cases) EXPECT_EQ(s.dispatcher.hitTest(c.point), c.expected) << c.point.x << "," << c.point.y;
  // With interaction off the keeper returns null and the overlay passes through, so the root takes
  // the point.
  s.button->setUserInteractionEnabled(false);
  EXPECT_EQ(s.dispatcher.hitTest({105, 15}), s.root.get());
  s.left->setHidden(true);
  EXPECT_EQ(s.dispatcher.hitTest({20, 20}), s.root.get());
}

TEST(Events, HitTestingFollowsTransformsAndScrolling) {
  Log log;
  auto root = std::make_shared<Recorder>("root", log, Rect(0, 0, 200, 200));
  auto bar = std::make_shared<Recorder>("bar", log, Rect(80, 90, 40, 20));  // centre (100, 100)
  root->addSubview(bar);
  // A quarter turn about the centre (100,100) makes the bar span x 90 to 110 and y 80 to 120:
  // (100,85) lies inside it, (85,100) outside.
  bar->layer().setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  EXPECT_EQ(root->hitTest({100, 85}), bar.get());  // now upright: 20 wide, 40 tall
  EXPECT_EQ(root->hitTest({85, 100}), root.get());
  // The window point (100,35) now maps to (100,85) in the root's content, which is inside the
  // turned bar.
  root->setBoundsOrigin({0, 50});  // content scrolled up by 50
  EXPECT_EQ(root->hitTest({100, 35}), bar.get());
}

TEST(Events, PressDragAndReleaseGoToTheViewThatTookThePress) {
  Scene s;
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDown, {20, 20}));
  EXPECT_EQ(s.dispatcher.mouseCapture(), s.left.get());
  EXPECT_TRUE(s.dispatcher.isMouseDown());
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDragged, {150, 180}));  // far outside "left"
  s.dispatcher.dispatch(Event::mouse(EventType::MouseUp, {160, 190}));
  // Logged in "left"'s space: the drag at (150,180) gives 140,170, though it is outside its frame.
  EXPECT_EQ(s.log.lines, (std::vector<std::string>{"left down 10,10", "left drag 140,170", "left up 150,180"}));
  EXPECT_EQ(s.dispatcher.mouseCapture(), nullptr);
  EXPECT_FALSE(s.dispatcher.isMouseDown());
}

// The captured view is destroyed mid-gesture; the weak_ptr proves nothing else holds it, and the
// later drag and release must reach no view.
TEST(Events, ACapturedViewThatGoesAwayGetsNothingMore) {
  Scene s;
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDown, {110, 20}));
  std::weak_ptr<View> gone = s.button;
  s.button->removeFromSuperview();
  s.button.reset();
  EXPECT_TRUE(gone.expired());
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDragged, {120, 20}));
  s.dispatcher.dispatch(Event::mouse(EventType::MouseUp, {120, 20}));
  EXPECT_EQ(s.log.lines, (std::vector<std::string>{"button down 10,10"}));
}

TEST(Events, MonitorsSeeEventsFirstAndPassThemOn) {
  Scene s;
  std::vector<std::string> seen;
  const auto id = s.dispatcher.addMonitor(kMaskMouseDown | kMaskMouseUp, [&](const Event& e) {
    seen.push_back(e.type == EventType::MouseDown ? "monitor down" : "monitor up");
    s.log.lines.push_back("monitor");
  });
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDown, {110, 20}));
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDragged, {111, 20}));  // not in the mask
  s.dispatcher.dispatch(Event::mouse(EventType::MouseUp, {112, 20}));
  EXPECT_EQ(seen, (std::vector<std::string>{"monitor down", "monitor up"}));
  // The monitor's line comes before the view's for each masked event; the drag reaches only the
  // button.
  EXPECT_EQ(s.log.lines, (std::vector<std::string>{"monitor", "button down 10,10", "button drag 11,10", "monitor",
                                                   "button up 12,10"}));
  s.dispatcher.removeMonitor(id);
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDown, {20, 20}));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Events, AMonitorMayRemoveItselfWhileRunning) {
  Scene s;
  int calls = 0;
  EventDispatcher::MonitorId id = 0;
  // The lambda captures id by reference, so it removes the id assigned after addMonitor returns;
  // the second event must then find no monitor.
  id = s.dispatcher.addMonitor(kMaskAll, [&](const Event&) {
    ++calls;
    s.dispatcher.removeMonitor(id);
  });
  s.dispatcher.dispatch(Event::mouse(EventType::MouseDown, {20, 20}));
  s.dispatcher.dispatch(Event::mouse(EventType::MouseUp, {20, 20}));
  EXPECT_EQ(calls, 1);
}

TEST(Events, WheelGoesUnderThePointerAndBubblesUp) {
  Scene s;
  s.dispatcher.dispatch(Event::wheel({20, 20}, 0, 3));
  // The root logs (20,110) unchanged because its frame starts at the origin.
  s.dispatcher.dispatch(Event::wheel({20, 110}, 0, 3));  // "bubbling" passes it to the root
  EXPECT_EQ(s.log.lines, (std::vector<std::string>{"left wheel 10,10", "root wheel 20,110"}));
}

TEST(Events, KeysGoToTheKeyViewElseTheRoot) {
  Scene s;
  s.dispatcher.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_A, keyNameForScancode(SDL_SCANCODE_A)));
  s.dispatcher.setKeyView(s.left);
  s.dispatcher.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_LEFT, keyNameForScancode(SDL_SCANCODE_LEFT)));
  // Removal from the tree is enough; the dispatcher still names "left" as key view but sends keys
  // to the root.
  s.left->removeFromSuperview();  // a key view outside the tree no longer gets keys
  s.dispatcher.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_1, keyNameForScancode(SDL_SCANCODE_1)));
  EXPECT_EQ(s.log.lines, (std::vector<std::string>{"root key KeyA", "left key ArrowLeft", "root key Digit1"}));
}

TEST(Events, ScancodeNames) {
  const std::pair<int, const char*> cases[] = {
      {SDL_SCANCODE_Z, "KeyZ"},         {SDL_SCANCODE_0, "Digit0"},   {SDL_SCANCODE_9, "Digit9"},
      {SDL_SCANCODE_LSHIFT, "ShiftLeft"}, {SDL_SCANCODE_LALT, "AltLeft"}, {SDL_SCANCODE_GRAVE, "Backquote"},
      {SDL_SCANCODE_RETURN, "Enter"},   {SDL_SCANCODE_KP_ENTER, "NumpadEnter"}, {SDL_SCANCODE_F5, "F5"},
      {-3, ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(keyNameForScancode(code), name);
}

}  // namespace
