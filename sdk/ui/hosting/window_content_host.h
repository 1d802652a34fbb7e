#pragma once
// The host side of the UI store's ten hooks, on one container view: the screen on show (slid in
// and out when the router navigates), widget hosts above it, toasts, and the 3D and 2D scene
// views beneath it. Also keeps the store's display size in step with the container. Main thread.

#include "platform/view/view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class CreatorUIStore;
class ToastView;

class WindowContentHost : public std::enable_shared_from_this<WindowContentHost> {
 public:
  static constexpr double kSlideSeconds = 0.3;
  static constexpr const char* kSlideKey = "routerSlide";

  // Makes a scene view (3D or 2D) for the container; null when there is none to make.
  using SceneViewFactory = std::function<std::shared_ptr<platform::view::View>()>;

  // `container` may be null (no window): hooks then do nothing, toasts are printed.
  WindowContentHost(std::shared_ptr<platform::view::View> container, std::weak_ptr<CreatorUIStore> store);
  ~WindowContentHost();
  WindowContentHost(const WindowContentHost&) = delete;
  WindowContentHost& operator=(const WindowContentHost&) = delete;

  // Sets the store's ten hooks (they hold this host weakly through `self`), then runs the layout
  // pass, so that the store has the container's size before anything is shown.
  static void installHooks(const std::shared_ptr<WindowContentHost>& self, CreatorUIStore& store);

  // The layout pass: zero insets, the container's size, the current screen's layout, widgets.
  void layoutScreen();
  // Slides `view` horizontally from `from` to `to` points; `removeOnDone` takes it out at the end
  // unless it has become the screen on show again.
  void slideScreen(const std::shared_ptr<platform::view::View>& view, double from, double to, bool removeOnDone);

  // Hook bodies.
  void screenOpened(const std::shared_ptr<platform::view::View>& view);
  void screenClosed();
  void toast(const std::string& message, long long milliseconds);
  void widgetOpened(const std::shared_ptr<platform::view::View>& host);
  void widgetClosed(const std::shared_ptr<platform::view::View>& host);
  void sceneOpened(bool threeD);
  void sceneClosed(bool threeD);

  void setSceneViewFactories(SceneViewFactory threeD, SceneViewFactory twoD);
  // The bundle self-test renders scenes without views.
  void setHeadlessVerify(bool headless) { headlessVerify_ = headless; }

  const std::shared_ptr<platform::view::View>& container() const { return container_; }
  const std::shared_ptr<platform::view::View>& currentScreen() const { return currentScreen_; }
  const std::vector<std::shared_ptr<platform::view::View>>& openWidgetHosts() const { return openWidgetHosts_; }
  const std::shared_ptr<platform::view::View>& glView() const { return glView_; }
  const std::shared_ptr<platform::view::View>& view2d() const { return view2d_; }
  bool sceneWasOpened() const { return sceneOpened_; }
  bool scene2dWasOpened() const { return scene2dOpened_; }
  const std::shared_ptr<ToastView>& toastView() const { return toastView_; }

 private:
  void fill(platform::view::View& view) const;

  std::shared_ptr<platform::view::View> container_;
  std::weak_ptr<CreatorUIStore> store_;
  std::shared_ptr<platform::view::View> currentScreen_;
  std::vector<std::shared_ptr<platform::view::View>> openWidgetHosts_;
  std::shared_ptr<ToastView> toastView_;
  std::shared_ptr<platform::view::View> glView_;
  std::shared_ptr<platform::view::View> view2d_;
  SceneViewFactory make3d_;
  SceneViewFactory make2d_;
  bool sceneOpened_ = false;
  bool scene2dOpened_ = false;
  bool headlessVerify_ = false;
};

}  // namespace vantrel
