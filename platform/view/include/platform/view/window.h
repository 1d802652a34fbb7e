#pragma once
// A top-level SDL2 window that shows a view tree. Its content view fills the window and follows
// its size; a 60 Hz tick on the main loop handles input, lets views that render their own frames
// draw them, advances animations and presents what changed. The tick stops while nothing changes
// and starts again at the next change of a layer or input; input is read as it arrives. Main
// thread only.

#include "platform/view/color.h"
#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"
#include "platform/view/frame_ticker.h"
#include "platform/view/view.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

struct SDL_Window;
union SDL_Event;
typedef struct _GSource GSource;

namespace platform::view {

// A view's hold on a window's ticks (Window::drawFramesAtTicks). Ending it (reset() or dropping
// it) stops the drawing; it may outlive the window, and ending it then does nothing.
class FrameDrawerHold {
 public:
  FrameDrawerHold() = default;
  ~FrameDrawerHold() { reset(); }
  FrameDrawerHold(FrameDrawerHold&& other) noexcept;
  FrameDrawerHold& operator=(FrameDrawerHold&& other) noexcept;
  FrameDrawerHold(const FrameDrawerHold&) = delete;
  FrameDrawerHold& operator=(const FrameDrawerHold&) = delete;

  void reset();
  // Whether it still draws at the ticks of a live window.
  bool active() const;

  struct Drawers;  // a window's drawers

 private:
  friend class Window;
  FrameDrawerHold(std::weak_ptr<Drawers> drawers, std::uint64_t id) : drawers_(std::move(drawers)), id_(id) {}
  std::weak_ptr<Drawers> drawers_;
  std::uint64_t id_ = 0;
};

struct WindowOptions {
  std::string title;
  int width = 960;   // points
  int height = 640;
  bool resizable = true;
  Color background = Color::black();  // under the content view
};

class Window final : public ViewHost {
 public:
  // Opens and shows the window. Null, with the reason in `error`, when there is no display or
  // the window cannot be made.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::shared_ptr<View>& contentView() const { return content_; }
  EventDispatcher& events() { return dispatcher_; }
  Size contentSize() const override;

  // What happens when the user closes the window, or when another client destroyed it (it is
  // then gone: nothing is shown or read any more). The default stops the frames and quits the
  // main loop, which ends the process's run.
  void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  // The run is ending: from now on the ticks stop for good, and no view draws a frame at them;
  // nothing more is composed or presented. Input is still read, so a later close is still told.
  void stopFrames();
  bool framesStopped() const { return framesStopped_; }
  // Whether the window system's window went away under the process (another client destroyed it).
  bool isGone() const;
  // Called after the content view took a new size.
  void setResizeHandler(std::function<void(Size)> handler) { onResize_ = std::move(handler); }
  // Called with false when the window is hidden or minimised, and with true when it is shown
  // or restored again; only changes are reported.
  void setVisibilityHandler(std::function<void(bool visible)> handler) { onVisibility_ = std::move(handler); }
  // False while the window is hidden or minimised.
  bool isShown() const { return visible_; }

  void setTitle(const std::string& title);
  // Pixels per point of the window's surface (1 on ordinary screens).
  double pixelRatio() const;
  // Whether typed text arrives as TextInput and TextEditing events. The window turns it on by
  // itself while the key view wants text (an editable view has focus) and puts the input
  // method's window at its caret; off otherwise.
  void setTextInputEnabled(bool enabled);
  bool isTextInputEnabled() const { return textInputOn_; }
  void resize(Size size);  // asks the window system; the content follows when it agrees

  // Handles the window system's pending events now (the tick does this too).
  void processEvents();
  // Composes what changed and shows it now (the tick does this too).
  void present();
  // Whether the tick runs: false while nothing needs frames (the window then waits for a
  // change of a layer or for input without waking the process).
  bool isTicking() const { return ticker_ && ticker_->isTicking(); }
  // A copy of the last frame handed to the window system.
  Image lastFrame() const { return frame_.copy(); }
  // Frames handed to the window system so far.
  std::uint64_t presentCount() const { return presents_; }

  // For views that render their own frames (the scene views): `draw` runs at every tick, after
  // input and before the frame is composed and presented, until the hold ends. Every frame drawn
  // is thus presented once, and one that takes longer than a tick delays the next tick instead
  // of being drawn over unseen. The window ticks without pause while a hold lives. Drawers run
  // in the order they were added; one may end any hold, its own included, or add another (which
  // draws from the next tick). `windowGone` is called when the window closes with the hold alive.
  [[nodiscard]] FrameDrawerHold drawFramesAtTicks(std::function<void()> draw, std::function<void()> windowGone = {});

  // The X11 window id (0 elsewhere), for tools that read the screen.
  std::uint64_t nativeWindowId() const;
  std::uint32_t sdlWindowId() const;

 private:
  Window() = default;
  void handle(const SDL_Event& event);
  void releaseHeldKeys();
  void syncTextInput();
  void contentDidResize(int width, int height);
  // Idle handling: the tick runs only while something needs frames.
  void watchInput();
  void startTicking();
  bool needsFrames() const;  // besides running animations
  void drawFrames();
  // A window another client destroyed is closed once, as a user's close would.
  void closeIfGone();

  SDL_Window* window_ = nullptr;
  std::shared_ptr<View> content_;
  EventDispatcher dispatcher_{nullptr};
  Compositor compositor_;
  Image frame_;
  std::unique_ptr<FrameTicker> ticker_;
  GSource* inputSource_ = nullptr;
  bool alwaysTick_ = false;
  std::uint64_t presentedChanges_ = 0;  // the layer change count at the last composition
  std::uint64_t presents_ = 0;
  std::shared_ptr<FrameDrawerHold::Drawers> drawers_;
  std::function<void()> onClose_;
  std::function<void(Size)> onResize_;
  std::function<void(bool)> onVisibility_;
  bool visible_ = true;
  std::set<int> heldKeys_;
  bool surfaceStale_ = true;
  bool framesStopped_ = false;
  bool closeJustHandled_ = false;
  // The X window, and the flag its server's errors and destruction notice set (none elsewhere).
  unsigned long xWindow_ = 0;
  std::shared_ptr<std::atomic<bool>> gone_;
  bool goneHandled_ = false;
  bool textInputOn_ = false;
  Rect textInputRect_;
};

}  // namespace platform::view
