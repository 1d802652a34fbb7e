#pragma once
// The application's window on the test display, found by the process id SDL puts on it, and
// what a user or window manager does to it: resize it, ask it to close.
// Include after gtest: Xlib's macros (None, Bool) would break its headers.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

namespace vantrel::testing {

class X11Window {
 public:
  // Waits up to five seconds for a top-level window of pid.
  explicit X11Window(pid_t pid) : display_(XOpenDisplay(nullptr)) {
    for (int i = 0; display_ && i < 100 && !window_; ++i) {
      window_ = find(pid);
      if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~X11Window() {
    if (display_) XCloseDisplay(display_);
  }
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  bool found() const { return window_ != 0; }

  void resize(unsigned width, unsigned height) {
    XResizeWindow(display_, window_, width, height);
    XFlush(display_);
  }

  // The window manager's close request, as the title bar's close button sends it.
  void requestClose() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  Window find(pid_t pid) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &left, &data) == Success &&
          data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        found = children[i];
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  Display* display_;
  Window window_ = 0;
};

}  // namespace vantrel::testing
