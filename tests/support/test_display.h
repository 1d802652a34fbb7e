#pragma once
// The X display as a user meets it in display tests: an application's top-level window found by
// the process id SDL puts on it, the pixels the window shows, its size as a window manager sets
// it, its close request, its key focus, the pointer moved, pressed and released through XTest at
// points of that window, and keys pressed and released through XTest.
// Include after gtest: Xlib's macros (None, Bool, Status) would break its headers.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::testing {

// What a window showed at one moment: 0xRRGGBB per pixel, rows from the top.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;

  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Each channel within `tolerance` of `expected`.
  bool near(int x, int y, uint32_t expected, int tolerance = 2) const {
    if (!contains(x, y)) return false;
    const uint32_t got = at(x, y);
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((expected >> shift) & 0xff);
      if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
  }
};

class TestDisplay {
 public:
  TestDisplay() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
  }
  ~TestDisplay() {
    if (display_) XCloseDisplay(display_);
  }
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  bool open() const { return display_ != nullptr; }
  bool hasXTest() const { return xtest_; }

  // The top-level window whose _NET_WM_PID is `pid`, waiting up to `limit` for it to appear.
  std::optional<Window> windowOf(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit;;) {
      if (const auto found = findWindow(pid)) return found;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::optional<WindowPixels> pixels(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    WindowPixels shown{image->width, image->height, {}};
    shown.rgb.reserve(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) shown.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff));
    }
    XDestroyImage(image);
    return shown;
  }

  std::pair<int, int> size(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
  }
  void resize(Window window, unsigned width, unsigned height) {
    XResizeWindow(display_, window, width, height);
    XFlush(display_);
  }

  // The window manager's close request, as the title bar's close button sends it.
  void requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Other tests share the display: the window goes on top before the pointer arrives.
  void raise(Window window) {
    XRaiseWindow(display_, window);
    XSync(display_, False);
  }

  // The pointer to the window's point (x, y), pressed or not.
  void moveTo(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
  }
  void press(unsigned button = 1) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
  }
  void release(unsigned button = 1) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
  }

  // Keys go to the window from now on, wherever the pointer is.
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  // The key of an X key symbol (XK_a) pressed or released.
  void key(KeySym symbol, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down ? True : False, CurrentTime);
    XSync(display_, False);
  }

 private:
  std::optional<Window> findWindow(pid_t pid) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pidAtom == None) return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        found = children[i];
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  Display* display_;
  bool xtest_ = false;
};

}  // namespace vantrel::testing
