#pragma once
// The one native UI store: every mounted screen and widget with its screen id (so that the
// core's callbacks, which carry a screen id and a node handle, find their screen and view), the
// screen shown with openScreen, the router stack, the open widget overlays, the hooks through
// which the host shows them, and the flags and display size that the scene views read.

#include "engine/protected_value.h"
#include "ui/nodes/node_protocol.h"
#include "ui/scene_manager.h"
#include "ui/touch/drag_trackers.h"

#include "platform/view/color.h"
#include "platform/view/view.h"

#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::view {
class EventDispatcher;
}

namespace vantrel {

class CreatorCanvasHandler;
class MediaPlayerManager;
class NativeViews;
class NodeImageStyling;
class UIScreen;
class WidgetHost;

class CreatorUIStore : public SceneManager, public std::enable_shared_from_this<CreatorUIStore> {
 public:
  using ViewHook = std::function<void(const std::shared_ptr<platform::view::View>& view)>;
  using WidgetHook = std::function<void(const std::shared_ptr<WidgetHost>& host)>;

  // Host hooks; a hook that is not set is skipped.
  ViewHook onScreenOpen;                     // the root view of the screen that became current
  std::function<void()> onScreenClose;       // queued to the main loop
  std::function<void(const std::string& message, std::int32_t milliseconds)> onToast;
  WidgetHook onWidgetOpen;
  WidgetHook onWidgetClose;
  std::function<void()> openScene;           // the 3D scene view
  std::function<void()> closeScene;
  std::function<ZoduvorIZOdar*()> getGLView;
  std::function<void()> onOpen2dScene;
  std::function<void()> onClose2dScene;
  // Whether the left mouse button is down now (the host's event state); false when not set.
  std::function<bool()> isLeftMouseDown;

  // Registers a font face with the font registry (weight 400 and upright when not given); false
  // when the bytes are refused or no registrar is set.
  using FontRegistrar = std::function<bool(const std::string& family, std::optional<std::int32_t> weight,
                                           std::optional<std::string> style, std::span<const std::uint8_t> bytes)>;
  FontRegistrar fontRegistrar;

  // The event dispatcher of the window the screens are shown in; interactive screens and
  // widgets watch its presses. Null: they report none.
  platform::view::EventDispatcher* eventDispatcher = nullptr;

  MediaPlayerManager* mediaPlayerManager = nullptr;
  // The native view plug-ins that "native" nodes show; none: such nodes stay empty.
  std::weak_ptr<NativeViews> nativeViews;
  std::weak_ptr<CreatorCanvasHandler> canvasHandler;

  // Node handles of the button views held down now.
  std::set<std::uint64_t> pressedButtons;

  // Open widgets by the node handle of the widget's root node.
  std::map<std::uint64_t, std::shared_ptr<WidgetHost>> widgetHosts;
  std::map<std::uint64_t, std::shared_ptr<UIScreen>> widgetScreensById;

  CreatorUIStore();
  ~CreatorUIStore() override;
  CreatorUIStore(const CreatorUIStore&) = delete;
  CreatorUIStore& operator=(const CreatorUIStore&) = delete;

  // ---- Host-facing --------------------------------------------------------------------------
  void setSize(float width, float height);
  void setInsets(float top, float right, float bottom, float left);
  const std::shared_ptr<UIScreen>& currentScreen() const { return currentScreen_; }
  void setCurrentScreen(std::shared_ptr<UIScreen> screen) { currentScreen_ = std::move(screen); }
  int routerStackDepth() const { return static_cast<int>(navStack_.size()); }
  int screenTransition() const { return screenTransition_; }
  void setScreenTransition(int transition) { screenTransition_ = transition; }
  void layoutAllWidgets();
  std::uint32_t displayWidthPoints() const { return displayWidth_; }
  std::uint32_t displayHeightPoints() const { return displayHeight_; }

  // ---- Script-facing (through the _creatorUI bridge) -----------------------------------------
  void openScreen(JSContextRef context, JSValueRef node);
  void closeScreen();
  void routerOpen(JSContextRef context, JSValueRef root, JSValueRef onChange, bool flag);
  void routerPush(JSContextRef context, JSValueRef node);
  void routerReplace(JSContextRef context, JSValueRef node);
  void routerPop(std::int64_t n);
  void routerHide();
  void routerRestore();
  void showWidget(JSContextRef context, JSValueRef node);
  void hideWidget(JSContextRef context, JSValueRef node);
  std::string getTextValue(std::uint64_t nodePtr) const;

  // Style entry, fonts and theme defaults.
  void onFontRegistered();
  void applyTextDefaults(bool fontChanged);

  // The script's resize and touch callbacks; kept only when they are functions (null and
  // undefined clear them).
  void setResizeCallback(JSContextRef context, JSValueRef callback);
  void setTouchStartCallback(JSContextRef context, JSValueRef callback);
  void setTouchEndCallback(JSContextRef context, JSValueRef callback);
  const ProtectedValue& onResizeCallback() const { return onResizeCallback_; }
  const ProtectedValue& onTouchStartCallback() const { return onTouchStartCallback_; }
  const ProtectedValue& onTouchEndCallback() const { return onTouchEndCallback_; }

  // While a new world starts, the world it replaces is out of reach: its screen on show, its
  // router stack and listener and its resize and touch callbacks leave the store (its screens stay
  // listed, so that their ids hold, but nothing closes them), so that the new world's screens and
  // layout call none of them. Its screen's view stays in the window until another replaces it.
  // restoreWorld puts everything back as it was when the new world failed to start; a world that
  // is released instead takes what is set aside with it. One world at a time.
  void setWorldAside(JSContextRef context);
  void restoreWorld(JSContextRef context);

  // Per-world release: drops that world's touch and resize callbacks, router listener and drag
  // trackers.
  void releaseInputCallbacks(JSContextRef context);
  // Per-world release: every screen that world built goes (its tree forgotten, none of its
  // listeners called: the world runs nothing more), the one on show and those on the router stack
  // included. One on show leaves the window: the host's close hook is called at once, or the top
  // of what is left on the router stack shows.
  void releaseScreens(JSContextRef context);

  // ---- Drag trackers (pointer 0: the 3D view; 1: buttons; 1000 on: screens and widgets) -------
  DragTrackers trackHandlers;
  void onTouchMove(std::int64_t pointerId, platform::view::Point point) { trackHandlers.move(pointerId, point); }
  void onTouchEnd(std::int64_t pointerId, platform::view::Point point) { trackHandlers.end(pointerId, point); }

  // ---- Self-test hooks: drive the UI without mouse or keyboard ---------------------------------
  // Each acts on the first fitting node of the current screen in build order; false or none when
  // there is nothing to act on.
  bool debugDragGL(double fromX, double fromY, double toX, double toY);
  bool debugScreenDrag(double fromX, double fromY, double toX, double toY);
  std::optional<std::string> debugTypeFirstInput(const std::string& text);
  std::optional<double> debugScrollFirst(double y);
  bool debugDismissFirstWidget();
  bool debugClickFirstButton();

  // ---- Lookups ------------------------------------------------------------------------------
  static std::shared_ptr<UIScreen> getScreen(std::int32_t screenId);
  static std::shared_ptr<UIScreen> getNodeScreen(std::uint64_t nodePtr);
  static NodeProtocol* getNode(std::uint64_t nodePtr);
  // The same view, held: for code that calls script code while it uses the view.
  static std::shared_ptr<NodeProtocol> getNodeShared(std::uint64_t nodePtr);
  static const std::vector<std::shared_ptr<UIScreen>>& screens() { return screens_; }
  static const std::vector<std::shared_ptr<UIScreen>>& widgets() { return widgets_; }
  static std::map<std::uint64_t, platform::view::Color>& widgetOverlayColors() { return widgetOverlayColors_; }
  static CreatorUIStore* active() { return active_; }

  // Image nodes that show a canvas surface, weakly held, by surface id.
  static void registerCanvasSurfaceNode(std::int64_t surfaceId, const std::shared_ptr<NodeImageStyling>& node);
  static void refreshCanvasSurface(std::int64_t surfaceId);
  static bool hasCanvasSurfaceEntry(std::int64_t surfaceId) { return canvasSurfaceNodes_.count(surfaceId) != 0; }

  // A node was forgotten: tables keyed by its handle drop their entries.
  void forgetHandle(std::uint64_t nodePtr);

  // The router change listener, for tests and the bridge.
  const ProtectedValue& navOnChange() const { return navOnChange_; }

  // ---- SceneManager -------------------------------------------------------------------------
  void onOpenScene() override;
  void onCloseScene() override;
  ZoduvorIZOdar* onGetGLView() override { return getGLView ? getGLView() : nullptr; }
  float displayWidth() const override { return static_cast<float>(displayWidth_); }
  float displayHeight() const override { return static_cast<float>(displayHeight_); }
  bool renderPaused() const override { return renderPaused_; }
  void setRenderPaused(bool paused) override { renderPaused_ = paused; }
  bool readyToRender() const override { return readyToRender_; }
  void setReadyToRender(bool ready) override { readyToRender_ = ready; }
  bool glCaptureSupport() const { return glCaptureSupport_; }
  void setGLCaptureSupport(bool supported) override { glCaptureSupport_ = supported; }

  // Drains every screen's and widget's queued view operations and lays it out again at once.
  static void flushAllNow();

 private:
  // Builds and opens a screen; null when script code run meanwhile closed or replaced it.
  std::shared_ptr<UIScreen> buildScreen(JSContextRef context, JSValueRef node);
  // Still listed under its id and not removed.
  static bool isStanding(const std::shared_ptr<UIScreen>& screen);
  bool isOnRouterStack(const std::shared_ptr<UIScreen>& screen) const;
  // Closes (close listeners, then removal) a screen that a router screen covered, when it is not
  // on the router stack: nothing can show it again.
  void closeCoveredScreen(const std::shared_ptr<UIScreen>& covered);
  // Closes the current screen (with its close listeners), the router stack (without) and every
  // other listed screen that still stands.
  void closeAllScreens();
  // The drag path of the self-test hooks: ten moves from `from` to `to`, then the release.
  void runDragPath(std::int64_t pointerId, platform::view::Point from, platform::view::Point to);
  // Listed, not removed, and of the world set aside.
  bool isSetAside(const std::shared_ptr<UIScreen>& screen) const;
  // Removes every screen of the router stack (no close listeners) and empties it.
  void dismantleRouterStack();
  void mountTop();
  void notifyRouterChange();
  void recreateView();
  std::int32_t pushScreen(std::shared_ptr<UIScreen> screen);
  static std::int32_t pushWidget(std::shared_ptr<UIScreen> screen);

  std::uint32_t displayWidth_ = 0;
  std::uint32_t displayHeight_ = 0;
  bool renderPaused_ = false;
  bool readyToRender_ = false;
  bool glCaptureSupport_ = false;
  std::array<float, 4> lastInsets_{};
  std::shared_ptr<UIScreen> currentScreen_;
  std::vector<std::shared_ptr<UIScreen>> navStack_;
  ProtectedValue navOnChange_;
  ProtectedValue onResizeCallback_;
  ProtectedValue onTouchStartCallback_;
  ProtectedValue onTouchEndCallback_;
  int screenTransition_ = 0;

  // What a world being replaced had in the store (setWorldAside).
  struct AsideWorld {
    JSGlobalContextRef world = nullptr;
    std::shared_ptr<UIScreen> currentScreen;
    std::vector<std::shared_ptr<UIScreen>> navStack;
    ProtectedValue navOnChange;
    ProtectedValue onResize;
    ProtectedValue onTouchStart;
    ProtectedValue onTouchEnd;
  };
  std::optional<AsideWorld> aside_;

  static inline std::vector<std::shared_ptr<UIScreen>> screens_;
  static inline std::vector<std::shared_ptr<UIScreen>> widgets_;
  static inline std::map<std::uint64_t, platform::view::Color> widgetOverlayColors_;
  static inline std::map<std::int64_t, std::vector<std::weak_ptr<NodeImageStyling>>> canvasSurfaceNodes_;
  static inline CreatorUIStore* active_ = nullptr;
};

}  // namespace vantrel
