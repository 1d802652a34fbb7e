// The application in a window on the test display, clicked as a user clicks: XTest pointer
// events on the X display at the buttons the window shows. The launcher's first button opens
// the example project, and the example's first button pushes its next screen.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The application as a child process whose standard output is read line by line.
class App {
 public:
  explicit App(const std::vector<std::string>& environment) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      std::string binary = VANTREL_APP_BINARY;
      char* argv[] = {binary.data(), nullptr};
      execv(binary.c_str(), argv);
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~App() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  pid_t pid() const { return pid_; }

  // Reads until `times` lines equal to `line` have been seen, or the time is up.
  bool waitForLine(const std::string& line, std::chrono::milliseconds limit = 20s, long times = 1) {
    const auto deadline = Clock::now() + limit;
    while (count(line) < times && Clock::now() < deadline) {
      pollfd watch{out_, POLLIN, 0};
      if (poll(&watch, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(out_, buffer, sizeof buffer);
      if (got <= 0) break;
      pending_.append(buffer, static_cast<size_t>(got));
      for (size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
      }
    }
    return count(line) >= times;
  }
  long count(const std::string& line) const { return std::count(lines_.begin(), lines_.end(), line); }
  std::string transcript() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

class AppClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs the test display";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the display has no XTest";
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }

  // The top-level window whose _NET_WM_PID is `pid`.
  std::optional<Window> windowOf(pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && format == 32) {
        if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) found = children[i];
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  // The centre of the widest band of rows showing one colour (a button is wider than a round
  // mark of the same colour above it), when there is one of some size.
  std::optional<std::pair<int, int>> findColour(Window window, unsigned rgb) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    struct Band {
      int top = -1, bottom = -1, left = 1 << 30, right = -1;
    };
    std::optional<Band> best, current;
    auto close = [&] {
      if (current && (!best || current->right - current->left > best->right - best->left)) best = current;
      current.reset();
    };
    for (int y = 0; y < image->height; ++y) {
      int left = -1, right = -1;
      for (int x = 0; x < image->width; ++x) {
        if ((XGetPixel(image, x, y) & 0xffffff) != rgb) continue;
        if (left < 0) left = x;
        right = x;
      }
      if (left < 0) {
        close();
        continue;
      }
      if (!current) current = Band{y, y, left, right};
      current->bottom = y;
      current->left = std::min(current->left, left);
      current->right = std::max(current->right, right);
    }
    close();
    XDestroyImage(image);
    if (!best || best->right - best->left < 20 || best->bottom - best->top < 10) return std::nullopt;
    return std::make_pair((best->left + best->right) / 2, (best->top + best->bottom) / 2);
  }

  // Waits until the window shows the colour, then clicks its centre with the pointer.
  bool clickColour(Window window, unsigned rgb) {
    std::optional<std::pair<int, int>> at;
    for (const auto deadline = Clock::now() + 10s; !at && Clock::now() < deadline;) {
      std::this_thread::sleep_for(100ms);
      at = findColour(window, rgb);
    }
    if (!at) return false;
    // Other tests share the display: this window goes on top before the pointer arrives.
    XRaiseWindow(display, window);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), at->first, at->second, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(50ms);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(80ms);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    return true;
  }

  Display* display = nullptr;
};

constexpr unsigned kFirstButtonBlue = 0x2f6fed;
constexpr unsigned kBackGreen = 0x3b8b4f;

TEST_F(AppClicks, LauncherButtonOpensTheExampleWhoseButtonPushesTheNextScreen) {
  App app({"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
  std::optional<Window> window;
  for (const auto deadline = Clock::now() + 5s; !window && Clock::now() < deadline;) {
    window = windowOf(app.pid());
    if (!window) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(window) << "no window of the application on the display";

  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue)) << "the launcher's button never showed";
  ASSERT_TRUE(app.waitForLine("[example] home screen shown", 10s)) << app.transcript();

  // The example's "Next screen" button has the same blue; its home slides in first.
  std::this_thread::sleep_for(500ms);
  const long changes = app.count("[example] router changed");
  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue)) << "the example's button never showed";
  ASSERT_TRUE(app.waitForLine("[example] router changed", 10s, changes + 1)) << app.transcript();
  std::optional<std::pair<int, int>> back;
  for (const auto deadline = Clock::now() + 5s; !back && Clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    back = findColour(*window, kBackGreen);
  }
  EXPECT_TRUE(back) << "the second screen's Back button is on show";
}

}  // namespace
