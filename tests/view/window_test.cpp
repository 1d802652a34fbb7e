// The SDL2 window on a real X display (the test command starts Xvfb).

#include "pixel_support.h"

#include "platform/main_loop.h"
#include "platform/view/window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>

using namespace platform::view;
using ViewWindow = platform::view::Window;
using namespace std::chrono_literals;
using viewtest::pixelNear;

namespace {

// Reads the window's pixels back from the X server: what is really on the screen.
class ScreenReader {
 public:
  // The reader opens its own X connection, separate from the window's. ok() reports whether that
  // connection succeeded.
  ScreenReader() : display_(XOpenDisplay(nullptr)) {}
  ~ScreenReader() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  // IsViewable requires the window and all its ancestors to be mapped. A failed attribute query
  // counts as not viewable.
  bool viewable(std::uint64_t window) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(display_, window, &attrs) && attrs.map_state == IsViewable;
  }
  Size size(std::uint64_t window) {
    XWindowAttributes attrs;
    // A failed attribute query gives an empty size.
    if (!XGetWindowAttributes(display_, window, &attrs)) return {};
    return {double(attrs.width), double(attrs.height)};
  }
  void resize(std::uint64_t window, int w, int h) {
    XResizeWindow(display_, window, w, h);
    // XSync makes the server handle the resize before the test goes on, much as a window manager
    // would.
    XSync(display_, False);
  }
  Image capture(std::uint64_t window) {
    const Size s = size(window);
    // ZPixmap with AllPlanes returns the full pixel value of each point in the window.
    XImage* xi = XGetImage(display_, window, 0, 0, unsigned(s.width), unsigned(s.height), AllPlanes, ZPixmap);
    if (!xi) return {};
    Image out = Image::create(xi->width, xi->height);
    std::vector<std::uint8_t> rgba(std::size_t(xi->width) * xi->height * 4);
    for (int y = 0; y < xi->height; ++y)
      for (int x = 0; x < xi->width; ++x) {
        const unsigned long p = XGetPixel(xi, x, y);
        std::uint8_t* d = &rgba[(std::size_t(y) * xi->width + x) * 4];
        // Each pixel is read as 0xRRGGBB. Alpha is set opaque because the screen has none.
        d[0] = (p >> 16) & 0xff;
        d[1] = (p >> 8) & 0xff;
        d[2] = p & 0xff;
        d[3] = 255;
      }
    // The rows are packed with no padding, so the stride is width × 4 bytes.
    out = Image::fromStraightRGBA(rgba.data(), xi->width, xi->height, xi->width * 4);
    XDestroyImage(xi);
    return out;
  }

 private:
  Display* display_;
};

// Each pump handles pending window events and presents a frame before checking done. The result is
// whether done became true within 5 seconds.
bool waitFor(ViewWindow& window, const std::function<bool()>& done) {
  return platform::pumpMainLoopUntil(
      [&] {
        window.processEvents();
        window.present();
        return done();
      },
      5000ms);
}

std::shared_ptr<View> colored(Rect frame, Color color) {
  auto v = View::make(frame);
  v->layer().setBackgroundColor(color);
  return v;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without DISPLAY the whole fixture is skipped, not failed.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    WindowOptions options;
    options.title = "view test";
    options.width = 320;
    options.height = 200;
    // A background blue of 0.5 reads back as about 128, which the tests below allow within 2.
    options.background = Color::rgba(0, 0, 0.5);
    std::string error;
    window = ViewWindow::open(options, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(screen.ok());
    id = window->nativeWindowId();
    ASSERT_NE(id, 0u);
    // Waiting until the server reports the window viewable keeps later captures from reading an
    // unmapped window.
    ASSERT_TRUE(waitFor(*window, [&] { return screen.viewable(id); }));
  }

  // SDL_PushEvent returns 1 once the event is queued. Each test then delivers queued events
  // through processEvents or the main loop.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  // Builds a window event addressed to this window's SDL id, with only its event code set.
  SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->sdlWindowId();
    e.window.event = what;
    return e;
  }

  std::unique_ptr<ViewWindow> window;
  ScreenReader screen;
  std::uint64_t id = 0;
};

TEST_F(WindowTest, ShowsTheComposedFrameOnScreen) {
  auto content = window->contentView();
  EXPECT_EQ(content->frame(), Rect(0, 0, 320, 200));
  EXPECT_EQ(window->pixelRatio(), 1.0);
  EXPECT_EQ(content->host(), window.get());
  content->addSubview(colored({20, 20, 100, 60}, Color::rgba(1, 0, 0)));
  auto round = colored({200, 100, 80, 80}, Color::rgba(0, 1, 0));
  round->layer().setCornerRadius(40);
  content->addSubview(round);
  Image shot;
  // The screen is captured again on each pump until the red box shows, because the first frames
  // may not have reached the X server yet.
  ASSERT_TRUE(waitFor(*window, [&] {
    shot = screen.capture(id);
    return pixelNear(shot, 50, 50, 255, 0, 0);
  })) << "the frame never reached the screen";
  EXPECT_TRUE(pixelNear(shot, 5, 5, 0, 0, 128, 255, 2));      // window background
  EXPECT_TRUE(pixelNear(shot, 240, 140, 0, 255, 0));          // circle centre
  // (202, 102) is inside the 80-pixel square but about 53.7 from the circle's centre at (240,
  // 140), past the radius of 40, so the background shows.
  EXPECT_TRUE(pixelNear(shot, 202, 102, 0, 0, 128, 255, 2));  // outside the circle's corner
  // The window's own copy of the last frame must match what the screen shows.
  EXPECT_TRUE(pixelNear(window->lastFrame(), 50, 50, 255, 0, 0));
}

TEST_F(WindowTest, FollowsTheUsersResize) {
  auto content = window->contentView();
  auto filler = colored({0, 0, 320, 200}, Color::rgba(1, 1, 0));
  // Flexible width and height let the filler track the content view, so its far corner shows the
  // new size.
  filler->setAutoresizingMask(kAutoresizeFlexibleWidth | kAutoresizeFlexibleHeight);
  content->addSubview(filler);
  std::vector<Size> reported;
  window->setResizeHandler([&](Size s) { reported.push_back(s); });
  screen.resize(id, 400, 260);  // as the user's window manager would
  ASSERT_TRUE(waitFor(*window, [&] { return window->contentSize() == Size{400, 260}; }));
  EXPECT_EQ(filler->frame(), Rect(0, 0, 400, 260));
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), (Size{400, 260}));
  Image shot;
  ASSERT_TRUE(waitFor(*window, [&] {
    shot = screen.capture(id);
    return shot.width() == 400 && pixelNear(shot, 390, 250, 255, 255, 0);
  }));
  // A resize requested by the program must also show up in contentSize.
  window->resize({300, 180});
  ASSERT_TRUE(waitFor(*window, [&] { return window->contentSize() == Size{300, 180}; }));
}

TEST_F(WindowTest, DeliversInputToTheViews) {
  struct Target : View {
    using View::View;
    std::vector<std::string> seen;
    void mouseDown(const Event& e) override { seen.push_back("down " + std::to_string(int(e.location.x))); }
    void mouseDragged(const Event& e) override { seen.push_back("drag " + std::to_string(int(e.location.x))); }
    void mouseUp(const Event&) override { seen.push_back("up"); }
    void wheel(const Event& e) override { seen.push_back("wheel " + std::to_string(int(e.wheelDeltaY))); }
    void keyDown(const Event& e) override { seen.push_back("key " + e.keyName); }
  };
  // The target covers the whole content view, so every mouse event lands on it.
  auto target = std::make_shared<Target>(Rect(0, 0, 320, 200));
  window->contentView()->addSubview(target);
  window->events().setKeyView(target);
  std::vector<std::string> released;
  // The monitor records key-ups at window level, whatever the key view.
  window->events().addMonitor(kMaskKeyUp, [&](const Event& e) { released.push_back(e.keyName); });

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = window->sdlWindowId();
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 30;
  down.button.y = 40;
  push(down);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = window->sdlWindowId();
  motion.motion.x = 60;
  motion.motion.y = 40;
  push(motion);
  // The release copies the press, so it has the same button and position.
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  push(up);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = window->sdlWindowId();
  wheel.wheel.y = -1;  // towards the user
  wheel.wheel.preciseY = -1;
  push(wheel);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window->sdlWindowId();
  key.key.keysym.scancode = SDL_SCANCODE_W;
  push(key);
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));  // the key-up will never come
  window->processEvents();

  // At least four entries are required: down, drag, up and the key. The order of the wheel entry
  // is not checked.
  ASSERT_GE(target->seen.size(), 4u);
  EXPECT_EQ(target->seen[0], "down 30");
  EXPECT_EQ(target->seen[1], "drag 60");
  EXPECT_EQ(target->seen[2], "up");
  EXPECT_NE(std::find(target->seen.begin(), target->seen.end(), "key KeyW"), target->seen.end());
  // The window is expected to synthesise a key-up for W when focus is lost.
  EXPECT_EQ(released, (std::vector<std::string>{"KeyW"}));
}

TEST_F(WindowTest, ClosingEndsTheMainLoop) {
  push(windowEvent(SDL_WINDOWEVENT_CLOSE));
  bool timedOut = false;
  // The 5-second guard sets the flag and stops the loop, so a close that never ends the loop fails
  // the test instead of hanging it.
  const guint guard = g_timeout_add(5000, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    platform::quitMainLoop();
    return G_SOURCE_REMOVE;
  }, &timedOut);
  platform::runMainLoop();  // the window's own tick sees the close
  // The guard is removed only if it has not fired. Once fired, it has already removed itself by
  // returning G_SOURCE_REMOVE.
  if (!timedOut) g_source_remove(guard);
  EXPECT_FALSE(timedOut) << "closing the window did not end the main loop";

  int closes = 0;
  window->setCloseHandler([&] { ++closes; });
  push(windowEvent(SDL_WINDOWEVENT_CLOSE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;  // what SDL adds when the last window closes
  push(quit);
  window->processEvents();
  // A close followed by SDL's quit must call the handler just once.
  EXPECT_EQ(closes, 1);
  push(quit);  // a quit on its own (the session ending) also closes
  window->processEvents();
  EXPECT_EQ(closes, 2);
  window.reset();  // and the window goes away cleanly
}

// The user closes the window during a long frame: the frame ends, and no further one is drawn,
// although the next tick is due at once.
TEST_F(WindowTest, AWindowClosedDuringAFrameDrawsNoFurtherFrame) {
  int draws = 0;
  FrameDrawerHold hold = window->drawFramesAtTicks([&] {
    // The third draw sleeps for three tick periods, so the next tick is already due, and then
    // queues a close. kTickMilliseconds × 1000 converts to microseconds for g_usleep.
    if (++draws != 3) return;
    g_usleep(3 * FrameTicker::kTickMilliseconds * 1000);
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
  });
  bool timedOut = false;
  const guint guard = g_timeout_add(5000, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    platform::quitMainLoop();
    return G_SOURCE_REMOVE;
  }, &timedOut);
  platform::runMainLoop();
  if (!timedOut) g_source_remove(guard);
  EXPECT_FALSE(timedOut) << "closing the window did not end the main loop";
  // Exactly three draws: none may follow the close.
  EXPECT_EQ(draws, 3);
  EXPECT_TRUE(window->framesStopped());
  EXPECT_FALSE(window->isTicking());
}

TEST_F(WindowTest, ReportsHidingAndShowingOnce) {
  std::vector<bool> seen;
  window->setVisibilityHandler([&](bool visible) { seen.push_back(visible); });
  // The expected reports are hide on minimise, nothing for the repeated hide, show on restore,
  // nothing for the repeated show, and hide again.
  for (Uint8 what : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN,
                     SDL_WINDOWEVENT_HIDDEN}) {
    push(windowEvent(what));
  }
  window->processEvents();
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  // The window ends hidden. A later restore marks it shown again.
  EXPECT_FALSE(window->isShown());
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));
  window->processEvents();
  EXPECT_TRUE(window->isShown());
}

// While nothing changes the window's tick stops; a change of a view, or the window system's
// input, wakes it, and what changed reaches the screen through the main loop alone.
TEST_F(WindowTest, SleepsWhileIdleAndWakesForChangesAndInput) {
  auto filler = colored({0, 0, 320, 200}, Color::rgba(1, 0, 0));
  filler->setAutoresizingMask(kAutoresizeFlexibleWidth | kAutoresizeFlexibleHeight);
  window->contentView()->addSubview(filler);
  // Pumps only the main loop until the window stops ticking.
  auto idle = [&] { return platform::pumpMainLoopUntil([&] { return !window->isTicking(); }, 5000ms); };
  ASSERT_TRUE(idle()) << "the window never stopped ticking";

  filler->layer().setBackgroundColor(Color::rgba(0, 1, 0));
  // Changing a layer property wakes the tick at once.
  EXPECT_TRUE(window->isTicking());
  Image shot;
  // Only the main loop is pumped here, with no explicit processEvents or present, so the window's
  // own tick must deliver the frame.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] {
    shot = screen.capture(id);
    return pixelNear(shot, 50, 50, 0, 255, 0);
  }, 5000ms)) << "the change never reached the screen";
  ASSERT_TRUE(idle());

  // As the user's window manager would: the resize arrives while the window sleeps.
  screen.resize(id, 400, 260);
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return window->contentSize() == Size{400, 260}; }, 5000ms));
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] {
    shot = screen.capture(id);
    return shot.width() == 400 && pixelNear(shot, 390, 250, 0, 255, 0);
  }, 5000ms)) << "the resized frame never reached the screen";
  // After the resized frame is shown, the window must fall asleep again.
  EXPECT_TRUE(idle());
}

TEST(WindowWithoutDisplay, OpenFailsWithAReason) {
  // The threadsafe style re-runs the test binary for the child instead of forking the current
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child removes both display variables, so open has no display to reach. It exits 0 only if
  // open returned nothing and gave a reason. The environment changes stay in the child.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        auto window = ViewWindow::open({}, &error);
        std::exit(!window && !error.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
