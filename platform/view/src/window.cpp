#include "platform/view/window.h"

#include "platform/main_loop.h"
#include "platform/view/animation_group.h"
#include "change_notice.h"
#include "x_window_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform::view {

namespace {

constexpr double kPointsPerWheelStep = 40;

bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Whether a D-Bus session bus can be reached without starting one.
bool hasSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool startVideo(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The process keeps its own signal handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if SDL_VERSION_ATLEAST(2, 0, 22)
  // Long compositions arrive whole rather than cut to the plain event's size.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
#endif
  // Frames are composed in memory and copied to a plain window surface: without this SDL would
  // back the surface with a GL texture, loading the whole GL stack and its threads for a copy.
  // The environment variable still overrides.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Without a session bus, SDL's input method and screen saver support would fork dbus-launch
  // to start one: that bus is told to be absent while the video starts (SDL asks only then).
  const bool noBus = !hasSessionBus();
  if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!started) {
    if (error) *error = std::string("cannot start the window system: ") + SDL_GetError();
    return false;
  }
  return true;
}

unsigned modifiersNow() {
  const SDL_Keymod mod = SDL_GetModState();
  unsigned m = 0;
  if (mod & KMOD_SHIFT) m |= kModifierShift;
  if (mod & KMOD_CTRL) m |= kModifierControl;
  if (mod & KMOD_ALT) m |= kModifierAlt;
  if (mod & KMOD_GUI) m |= kModifierMeta;
  if (mod & KMOD_CAPS) m |= kModifierCapsLock;
  return m;
}

MouseButton buttonOf(Uint8 sdlButton) {
  if (sdlButton == SDL_BUTTON_RIGHT) return MouseButton::Right;
  if (sdlButton == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
  return MouseButton::Left;
}

}  // namespace

struct FrameDrawerHold::Drawers {
  std::uint64_t nextId = 0;
  struct Entry {
    std::uint64_t id;
    // Shared, so that a drawer removed while it runs lives to the end of its call.
    std::shared_ptr<std::function<void()>> draw;
    std::function<void()> windowGone;
  };
  std::vector<Entry> byId;
};

FrameDrawerHold::FrameDrawerHold(FrameDrawerHold&& other) noexcept
    : drawers_(std::move(other.drawers_)), id_(std::exchange(other.id_, 0)) {}

FrameDrawerHold& FrameDrawerHold::operator=(FrameDrawerHold&& other) noexcept {
  if (this != &other) {
    reset();
    drawers_ = std::move(other.drawers_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void FrameDrawerHold::reset() {
  if (auto drawers = drawers_.lock()) {
    std::erase_if(drawers->byId, [this](const auto& entry) { return entry.id == id_; });
  }
  drawers_.reset();
  id_ = 0;
}

bool FrameDrawerHold::active() const {
  auto drawers = drawers_.lock();
  return drawers && std::any_of(drawers->byId.begin(), drawers->byId.end(),
                                [this](const auto& entry) { return entry.id == id_; });
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  if (!hasDisplay()) {
    if (error) *error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
    return nullptr;
  }
  if (!startVideo(error)) return nullptr;
  const int width = std::clamp(options.width, 1, 16384);
  const int height = std::clamp(options.height, 1, 16384);
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  SDL_Window* sdl = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, flags);
  if (!sdl) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window());
  window->window_ = sdl;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (window->nativeWindowId() != 0) {
    // Another client may destroy the window: the server says so by a notice among the window
    // system's events (turned on here; SDL itself ignores that notice) and by errors.
    detail::installXErrorHandler();
    window->xWindow_ = static_cast<unsigned long>(window->nativeWindowId());
    window->gone_ = detail::watchXWindow(window->xWindow_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
#endif
  window->content_ = View::make(Rect(0, 0, width, height));
  ViewHost::attachRoot(*window->content_, window.get());
  window->dispatcher_.setRoot(window->content_);
  window->compositor_.setClearColor(options.background.withAlpha(1));
  Window* closing = window.get();
  window->onClose_ = [closing] {
    closing->stopFrames();
    platform::quitMainLoop();
  };
  window->watchInput();
  // SDL starts with text input on; it stays off until an editable view has focus.
  SDL_StopTextInput();
  window->processEvents();
  window->present();
  Window* w = window.get();
  window->drawers_ = std::make_shared<FrameDrawerHold::Drawers>();
  window->ticker_ = std::make_unique<FrameTicker>(
      [w] {
        w->processEvents();
        w->drawFrames();
      },
      [w] { w->present(); }, [w] { return w->needsFrames(); });
  return window;
}

Window::~Window() {
  ticker_.reset();
  // Views still drawing at the ticks learn that there will be none.
  if (drawers_) {
    std::vector<FrameDrawerHold::Drawers::Entry> left = std::move(drawers_->byId);
    drawers_.reset();
    for (auto& entry : left)
      if (entry.windowGone) entry.windowGone();
  }
  if (inputSource_) {
    g_source_destroy(inputSource_);
    g_source_unref(inputSource_);
  }
  if (content_) ViewHost::attachRoot(*content_, nullptr);
  if (xWindow_ != 0) detail::forgetXWindow(xWindow_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::stopFrames() {
  framesStopped_ = true;
  // Where no input source watches the window system, the tick reads the input: it goes on, drawing
  // nothing.
  if (ticker_ && !alwaysTick_) ticker_->stop();
}

bool Window::isGone() const { return gone_ && gone_->load(); }

void Window::closeIfGone() {
  if (goneHandled_ || !isGone()) return;
  goneHandled_ = true;
  // Nothing more to read from it; the input watch would only wake the loop for its closing.
  if (inputSource_) {
    g_source_destroy(inputSource_);
    g_source_unref(inputSource_);
    inputSource_ = nullptr;
  }
  if (onClose_) onClose_();
}

Size Window::contentSize() const { return content_ ? content_->frame().size() : Size{}; }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

double Window::pixelRatio() const {
  int points = 0, pixels = 0;
  SDL_GetWindowSize(window_, &points, nullptr);
  SDL_GetWindowSizeInPixels(window_, &pixels, nullptr);
  return points > 0 && pixels > 0 ? double(pixels) / points : 1.0;
}

void Window::setTextInputEnabled(bool enabled) {
  textInputOn_ = enabled;
  textInputRect_ = {};
  if (enabled) SDL_StartTextInput();
  else SDL_StopTextInput();
}

void Window::syncTextInput() {
  View* editing = dispatcher_.textInputView();
  if ((editing != nullptr) != textInputOn_) setTextInputEnabled(editing != nullptr);
  if (!editing) return;
  const Rect caret = editing->textInputRect().integral();
  if (caret == textInputRect_) return;
  textInputRect_ = caret;
  SDL_Rect rect{static_cast<int>(caret.x), static_cast<int>(caret.y), std::max(1, static_cast<int>(caret.width)),
                std::max(1, static_cast<int>(caret.height))};
  SDL_SetTextInputRect(&rect);
}

void Window::resize(Size size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) return;
  const int w = std::clamp(static_cast<int>(std::lround(size.width)), 1, 16384);
  const int h = std::clamp(static_cast<int>(std::lround(size.height)), 1, 16384);
  SDL_SetWindowSize(window_, w, h);
}

std::uint32_t Window::sdlWindowId() const { return SDL_GetWindowID(window_); }

std::uint64_t Window::nativeWindowId() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<std::uint64_t>(info.info.x11.window);
#endif
  return 0;
}

// Idle: the frame ticker runs while something needs frames (animations, changes, input) and
// stops when a tick finds nothing to do; a layer change or input starts it again.
void Window::startTicking() {
  if (ticker_) ticker_->start();
}

bool Window::needsFrames() const {
  return alwaysTick_ || surfaceStale_ || detail::layerChangeCount() != presentedChanges_ || !drawers_->byId.empty();
}

FrameDrawerHold Window::drawFramesAtTicks(std::function<void()> draw, std::function<void()> windowGone) {
  const std::uint64_t id = ++drawers_->nextId;
  drawers_->byId.push_back({id, std::make_shared<std::function<void()>>(std::move(draw)), std::move(windowGone)});
  startTicking();
  return FrameDrawerHold(drawers_, id);
}

void Window::drawFrames() {
  // The input just read may have ended the run: the tick that read it draws nothing.
  if (framesStopped_ || drawers_->byId.empty()) return;
  // Drawers run script, which may end holds or add them: each is looked up again before its call.
  const std::shared_ptr<FrameDrawerHold::Drawers> drawers = drawers_;
  std::vector<std::uint64_t> ids;
  ids.reserve(drawers->byId.size());
  for (const auto& entry : drawers->byId) ids.push_back(entry.id);
  for (const std::uint64_t id : ids) {
    auto found = std::find_if(drawers->byId.begin(), drawers->byId.end(),
                              [id](const auto& entry) { return entry.id == id; });
    if (found == drawers->byId.end()) continue;
    const std::shared_ptr<std::function<void()>> draw = found->draw;
    (*draw)();
  }
}

namespace {

// Wakes the main loop for the window system's input: the X connection becoming readable, or
// events already read into SDL's or Xlib's queues by other calls.
struct InputSource {
  GSource base;
  GPollFD poll;
  Display* display;
  Window* window;
};

gboolean inputPrepare(GSource* source, gint* timeout) {
  *timeout = -1;
  auto* input = reinterpret_cast<InputSource*>(source);
  return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || XEventsQueued(input->display, QueuedAlready) > 0 ||
         input->window->isGone();
}

gboolean inputCheck(GSource* source) {
  auto* input = reinterpret_cast<InputSource*>(source);
  gint timeout = -1;
  return (input->poll.revents & (G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0 || inputPrepare(source, &timeout);
}

gboolean inputDispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<InputSource*>(source)->window->processEvents();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs inputFuncs = {inputPrepare, inputCheck, inputDispatch, nullptr, nullptr, nullptr};

}  // namespace

void Window::watchInput() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
    // Another window system: input is read by a tick that never sleeps.
    alwaysTick_ = true;
    return;
  }
  inputSource_ = g_source_new(&inputFuncs, sizeof(InputSource));
  auto* input = reinterpret_cast<InputSource*>(inputSource_);
  input->display = info.info.x11.display;
  input->window = this;
  input->poll.fd = ConnectionNumber(input->display);
  input->poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
  g_source_add_poll(inputSource_, &input->poll);
  g_source_set_priority(inputSource_, G_PRIORITY_DEFAULT);
  g_source_attach(inputSource_, nullptr);
}

void Window::processEvents() {
  SDL_Event event;
  // The process has one window: events of any other SDL window are dropped in handle().
  SDL_PumpEvents();
  bool any = false;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle(event);
    any = true;
  }
  syncTextInput();
  // What an event did (an exposure, a resize) is shown by the next tick.
  if (any && window_) startTicking();
  closeIfGone();
}

void Window::contentDidResize(int width, int height) {
  surfaceStale_ = true;
  const Size size{double(width), double(height)};
  if (content_->frame().size() == size) return;
  content_->setFrame(Rect(0, 0, size.width, size.height));
  if (onResize_) onResize_(size);
}

void Window::releaseHeldKeys() {
  const auto held = heldKeys_;
  heldKeys_.clear();
  for (int scancode : held) {
    Event e = Event::key(EventType::KeyUp, scancode, keyNameForScancode(scancode));
    e.modifiers = modifiersNow();
    dispatcher_.dispatch(e);
  }
}

void Window::handle(const SDL_Event& sdl) {
  const Uint32 mine = SDL_GetWindowID(window_);
  Event e;
  e.timestamp = sdl.common.timestamp / 1000.0;
  e.modifiers = modifiersNow();
  switch (sdl.type) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWMEVENT:
      if (const SDL_SysWMmsg* message = sdl.syswm.msg;
          gone_ && message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
          message->msg.x11.event.type == DestroyNotify && message->msg.x11.event.xdestroywindow.window == xWindow_) {
        gone_->store(true);
      }
      return;
#endif
    case SDL_QUIT:
      // Closing the last window also sends a quit: one close request, one call.
      if (closeJustHandled_) {
        closeJustHandled_ = false;
        return;
      }
      if (onClose_) onClose_();
      return;
    case SDL_WINDOWEVENT:
      if (sdl.window.windowID != mine) return;
      switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeJustHandled_ = true;
          if (onClose_) onClose_();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          contentDidResize(sdl.window.data1, sdl.window.data2);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          surfaceStale_ = true;
          compositor_.invalidate();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released while the window was not looking never reach it.
          releaseHeldKeys();
          break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: {
          const bool visible = sdl.window.event == SDL_WINDOWEVENT_SHOWN || sdl.window.event == SDL_WINDOWEVENT_RESTORED;
          if (visible == visible_) break;
          visible_ = visible;
          if (onVisibility_) onVisibility_(visible);
          break;
        }
        default: break;
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (sdl.button.windowID != mine || sdl.button.which == SDL_TOUCH_MOUSEID) return;
      e.type = sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
      e.location = {double(sdl.button.x), double(sdl.button.y)};
      e.button = buttonOf(sdl.button.button);
      e.clickCount = sdl.button.clicks;
      break;
    case SDL_MOUSEMOTION:
      if (sdl.motion.windowID != mine || sdl.motion.which == SDL_TOUCH_MOUSEID) return;
      e.type = dispatcher_.isMouseDown(MouseButton::Left) || dispatcher_.isMouseDown(MouseButton::Right) ||
                       dispatcher_.isMouseDown(MouseButton::Middle)
                   ? EventType::MouseDragged
                   : EventType::MouseMoved;
      e.location = {double(sdl.motion.x), double(sdl.motion.y)};
      e.button = dispatcher_.isMouseDown(MouseButton::Left) ? MouseButton::Left
                 : dispatcher_.isMouseDown(MouseButton::Right) ? MouseButton::Right
                                                                : MouseButton::Middle;
      break;
    case SDL_MOUSEWHEEL: {
      if (sdl.wheel.windowID != mine) return;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      const double flip = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      e = Event::wheel({double(mx), double(my)}, flip * sdl.wheel.preciseX * kPointsPerWheelStep,
                       -flip * sdl.wheel.preciseY * kPointsPerWheelStep);
      e.modifiers = modifiersNow();
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (sdl.key.windowID != mine && sdl.key.windowID != 0) return;
      e.type = sdl.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      e.scancode = sdl.key.keysym.scancode;
      e.keyName = keyNameForScancode(e.scancode);
      e.isRepeat = sdl.key.repeat != 0;
      if (e.type == EventType::KeyDown) heldKeys_.insert(e.scancode);
      else heldKeys_.erase(e.scancode);
      break;
    case SDL_TEXTINPUT:
      if (sdl.text.windowID != mine && sdl.text.windowID != 0) return;
      e.type = EventType::TextInput;
      e.text = sdl.text.text;
      break;
    case SDL_TEXTEDITING:
      if (sdl.edit.windowID != mine && sdl.edit.windowID != 0) return;
      e.type = EventType::TextEditing;
      e.text = sdl.edit.text;
      e.editingCursor = sdl.edit.start;
      break;
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:  // a composition too long for the plain event
      if (sdl.editExt.windowID != mine && sdl.editExt.windowID != 0) {
        SDL_free(sdl.editExt.text);
        return;
      }
      e.type = EventType::TextEditing;
      e.text = sdl.editExt.text ? sdl.editExt.text : "";
      e.editingCursor = sdl.editExt.start;
      SDL_free(sdl.editExt.text);
      break;
#endif
    default:
      return;
  }
  dispatcher_.dispatch(e);
}

void Window::present() {
  // A window that is gone shows nothing more: every request on it would fail.
  if (!window_ || !content_ || isGone() || framesStopped_) return;
  // Nothing changed since the last composition: no walk of the layer tree.
  if (!surfaceStale_ && !frame_.isNull() && detail::layerChangeCount() == presentedChanges_ && !hasRunningAnimations()) {
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  if (surfaceStale_) {
    compositor_.invalidate();
    surfaceStale_ = false;
  }
  presentedChanges_ = detail::layerChangeCount();
  // The window surface is in pixels; the content in points.
  const double scale = content_->frame().width > 0 ? surface->w / content_->frame().width : 1.0;
  frame_ = compositor_.compose(content_->layer(), contentSize(), std::isfinite(scale) && scale > 0 ? scale : 1.0);
  const Rect damage = compositor_.lastStats().damage;
  if (frame_.isNull() || damage.isEmpty()) return;
  cairo_surface_flush(frame_.surface());
  const int w = std::min(surface->w, frame_.width());
  const int h = std::min(surface->h, frame_.height());
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(frame_.surface()),
                    cairo_image_surface_get_stride(frame_.surface()), surface->format->format, surface->pixels,
                    surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const Rect px = Rect(damage.x * scale, damage.y * scale, damage.width * scale, damage.height * scale).integral();
  SDL_Rect rect{static_cast<int>(px.x), static_cast<int>(px.y), static_cast<int>(px.width), static_cast<int>(px.height)};
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  ++presents_;
}

}  // namespace platform::view
