// Real key presses on the test display (XTest) reach a focused field through the SDL window,
// which turns text input on only while an editable view has focus.

#include <gtest/gtest.h>  // before Xlib, whose macros clash with it

#include "platform/main_loop.h"
#include "platform/view/text_field.h"
#include "platform/view/window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

using namespace platform::view;
using namespace std::chrono_literals;

namespace {

class WindowEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) GTEST_SKIP() << "needs an X display";
    std::string error;
    window_ = platform::view::Window::open({"editing", 320, 120}, &error);
    ASSERT_NE(window_, nullptr) << error;
  }
  void TearDown() override {
    window_.reset();
    if (display_) XCloseDisplay(display_);
  }

  bool settle(const std::function<bool()>& done) {
    return platform::pumpMainLoopUntil(
        [&] {
          window_->processEvents();
          window_->present();
          return done();
        },
        5000ms);
  }
  // Puts the pointer over the window (no window manager: the keyboard follows the pointer).
  void pointAtWindow() {
    ::Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(display_, static_cast<::Window>(window_->nativeWindowId()), DefaultRootWindow(display_), 10,
                          10, &x, &y, &child);
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSetInputFocus(display_, static_cast<::Window>(window_->nativeWindowId()), RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  void press(KeySym symbol, bool shift = false) {
    const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, True, 0);
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (shift) XTestFakeKeyEvent(display_, shiftCode, False, 0);
    XSync(display_, False);
  }

  Display* display_ = nullptr;
  std::unique_ptr<platform::view::Window> window_;
};

TEST_F(WindowEditingTest, RealKeysReachTheFocusedFieldWhileTextInputIsOn) {
  auto field = std::make_shared<TextField>(Rect(10, 10, 300, 30));
  window_->contentView()->addSubview(field);
  window_->processEvents();
  EXPECT_FALSE(window_->isTextInputEnabled()) << "no editable view has focus yet";

  window_->events().setKeyView(field);
  window_->processEvents();
  EXPECT_TRUE(window_->isTextInputEnabled());

  pointAtWindow();
  ASSERT_TRUE(settle([&] { return true; }));
  press(XK_h, true);
  press(XK_i);
  press(XK_exclam, true);
  press(XK_BackSpace);
  EXPECT_TRUE(settle([&] { return field->text() == "Hi"; })) << "the field holds \"" << field->text() << "\"";

  // Focus gone: text input is off again.
  window_->events().setKeyView(nullptr);
  window_->processEvents();
  EXPECT_FALSE(window_->isTextInputEnabled());
}

}  // namespace
