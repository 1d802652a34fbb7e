/*
 * Shows the UI store's screens, widgets, toasts and scene views inside one container view.
 * installHooks wires the store's callbacks to the host through weak pointers, so they do nothing
 * (or a minimal fallback) once the host is gone. Screens and widgets fill the container and resize
 * with it; scene views sit below the current screen. Opening a screen may slide it in over the
 * previous one, which is removed when its slide completes. layoutScreen passes the container's
 * size to the store and re-lays the current screen and all widgets.
 */
#include "ui/hosting/window_content_host.h"

#include "platform/print_line.h"
#include "platform/view/animation.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/ui_screen.h"
#include "ui/screen/widget_host.h"
#include "ui/toasts/toast_view.h"
#include "viewer/zoduvor_izodar.h"

#include <algorithm>

namespace vantrel {

namespace pv = platform::view;

namespace {
// Flexible width and height let filled views follow the container's size.
constexpr unsigned kFill = pv::kAutoresizeFlexibleWidth | pv::kAutoresizeFlexibleHeight;
}

WindowContentHost::WindowContentHost(std::shared_ptr<pv::View> container, std::weak_ptr<CreatorUIStore> store)
    : container_(std::move(container)), store_(std::move(store)) {}

WindowContentHost::~WindowContentHost() = default;

void WindowContentHost::installHooks(const std::shared_ptr<WindowContentHost>& self, CreatorUIStore& store) {
  std::weak_ptr<WindowContentHost> weak = self;
  store.onScreenOpen = [weak](const std::shared_ptr<pv::View>& view) {
    if (auto host = weak.lock()) host->screenOpened(view);
  };
  store.onScreenClose = [weak] {
    if (auto host = weak.lock()) host->screenClosed();
  };
  store.onToast = [weak](const std::string& message, std::int32_t milliseconds) {
    if (auto host = weak.lock()) {
      host->toast(message, milliseconds);
    } else {
      // With no host, a toast is still printed as a line.
      platform::printLine("[toast] " + message);
    }
  };
  store.onWidgetOpen = [weak](const std::shared_ptr<WidgetHost>& widget) {
    if (auto host = weak.lock()) host->widgetOpened(widget);
  };
  store.onWidgetClose = [weak](const std::shared_ptr<WidgetHost>& widget) {
    if (auto host = weak.lock()) {
      host->widgetClosed(widget);
    } else if (widget) {
      // With no host, a closing widget is still taken out of its superview.
      widget->removeFromSuperview();
    }
  };
  store.openScene = [weak] {
    if (auto host = weak.lock()) host->sceneOpened(true);
  };
  store.closeScene = [weak] {
    if (auto host = weak.lock()) host->sceneClosed(true);
  };
  store.getGLView = [weak]() -> ZoduvorIZOdar* {
    auto host = weak.lock();
    // Null when there is no 3D view or when it is not a ZoduvorIZOdar.
    return host ? dynamic_cast<ZoduvorIZOdar*>(host->glView_.get()) : nullptr;
  };
  store.onOpen2dScene = [weak] {
    if (auto host = weak.lock()) host->sceneOpened(false);
  };
  store.onClose2dScene = [weak] {
    if (auto host = weak.lock()) host->sceneClosed(false);
  };
  // The store knows the container's size from the start: a widget shown before any screen is
  // laid out (and drawn) as one shown after.
  self->layoutScreen();
}

void WindowContentHost::fill(pv::View& view) const {
  view.setFrame(container_->bounds());
  view.setAutoresizingMask(kFill);
}

void WindowContentHost::layoutScreen() {
  if (!container_) return;
  auto store = store_.lock();
  if (!store) return;
  const pv::Rect bounds = container_->bounds();
  const auto width = static_cast<float>(bounds.width);
  const auto height = static_cast<float>(bounds.height);
  // Insets are always zero here; the container's full bounds are the size.
  store->setInsets(0, 0, 0, 0);
  store->setSize(width, height);
  if (const auto& screen = store->currentScreen()) screen->calculateLayout(width, height);
  store->layoutAllWidgets();
}

void WindowContentHost::screenOpened(const std::shared_ptr<pv::View>& view) {
  if (!container_ || !view) return;
  std::shared_ptr<pv::View> previous = currentScreen_;
  int transition = 0;
  if (auto store = store_.lock()) {
    // The pending transition is consumed and reset, so it applies to this open only.
    transition = store->screenTransition();
    store->setScreenTransition(0);
  }
  fill(*view);
  // Drops any slide left on this view, for example a screen reopened while sliding out, so it is
  // not held off-screen.
  view->layer().removeAnimation(kSlideKey);
  container_->addSubview(view);
  currentScreen_ = view;
  // Widgets still in the container are added again after the screen, keeping them above it.
  for (const auto& widget : openWidgetHosts_) {
    if (widget->superview() == container_.get()) container_->addSubview(widget);
  }
  layoutScreen();
  // Reopening the shown screen neither slides nor removes it.
  if (previous == view) return;
  if (transition != 0 && previous) {
    const double width = container_->bounds().width;
    const double direction = transition > 0 ? 1 : -1;
    // Positive slides the new screen in from the right, negative from the left. For a width of
    // 400: the new screen goes 400 → 0 and the old one 0 → -400.
    slideScreen(view, direction * width, 0, false);
    slideScreen(previous, 0, -direction * width, true);
  } else if (previous) {
    previous->removeFromSuperview();
  }
}

void WindowContentHost::slideScreen(const std::shared_ptr<pv::View>& view, double from, double to,
                                    bool removeOnDone) {
  if (!view) return;
  pv::Animation slide;
  slide.property = pv::AnimatedProperty::TranslationX;
  slide.from = from;
  slide.to = to;
  slide.duration = kSlideSeconds;
  slide.timing = pv::TimingFunction::EaseInEaseOut;
  if (removeOnDone) {
    // Only the outgoing screen holds its end position until the completion removes it; the
    // incoming one's slide ends at 0 and is removed normally.
    slide.fillForwards = true;
    slide.removedOnCompletion = false;
    std::weak_ptr<pv::View> weakView = view;
    std::weak_ptr<WindowContentHost> weakHost = weak_from_this();
    slide.completion = [weakView, weakHost](bool) {
      auto sliding = weakView.lock();
      if (!sliding) return;
      // Pushed and popped within the slide: the screen is on show again and stays.
      auto host = weakHost.lock();
      if (host && sliding == host->currentScreen_) {
        sliding->layer().removeAnimation(kSlideKey);
        return;
      }
      sliding->removeFromSuperview();
    };
  }
  view->layer().addAnimation(kSlideKey, std::move(slide));
}

void WindowContentHost::screenClosed() {
  if (!container_ || !currentScreen_) return;
  // The store queues the close: a screen opened in the meantime stays.
  if (auto store = store_.lock()) {
    const auto& screen = store->currentScreen();
    // A close is ignored while the store's current screen still owns the shown view.
    if (screen && screen->rootNode && screen->rootNode->viewPtr() == currentScreen_) return;
  }
  currentScreen_->removeFromSuperview();
  currentScreen_.reset();
}

void WindowContentHost::toast(const std::string& message, long long milliseconds) {
  if (!container_) {
    platform::printLine("[toast] " + message);
    return;
  }
  // One ToastView is made on first use and reused for every toast.
  if (!toastView_) toastView_ = pv::View::make<ToastView>();
  toastView_->createToast(message, milliseconds, container_);
}

void WindowContentHost::widgetOpened(const std::shared_ptr<pv::View>& host) {
  if (!container_ || !host) return;
  fill(*host);
  container_->addSubview(host);
  // Tracked so screenOpened can lift open widgets above a new screen.
  openWidgetHosts_.push_back(host);
}

void WindowContentHost::widgetClosed(const std::shared_ptr<pv::View>& host) {
  if (!host) return;
  host->removeFromSuperview();
  // Removes every entry for this host.
  std::erase(openWidgetHosts_, host);
}

void WindowContentHost::setSceneViewFactories(SceneViewFactory threeD, SceneViewFactory twoD) {
  make3d_ = std::move(threeD);
  make2d_ = std::move(twoD);
}

void WindowContentHost::sceneOpened(bool threeD) {
  (threeD ? sceneOpened_ : scene2dOpened_) = true;
  if (headlessVerify_ || !container_) return;
  std::shared_ptr<pv::View>& slot = threeD ? glView_ : view2d_;
  // An existing scene view of that kind is kept; no second one is made.
  if (slot) return;
  const SceneViewFactory& make = threeD ? make3d_ : make2d_;
  // No factory, or a factory returning null, leaves the scene without a view.
  std::shared_ptr<pv::View> view = make ? make() : nullptr;
  if (!view) return;
  fill(*view);
  // Placed directly below the current screen when it is in the container, otherwise at the very
  // bottom.
  if (currentScreen_ && currentScreen_->superview() == container_.get()) {
    container_->insertSubviewBelow(view, currentScreen_.get());
  } else {
    container_->insertSubview(view, 0);
  }
  slot = std::move(view);
}

void WindowContentHost::sceneClosed(bool threeD) {
  std::shared_ptr<pv::View>& slot = threeD ? glView_ : view2d_;
  if (!slot) return;
  slot->removeFromSuperview();
  slot.reset();
}

}  // namespace vantrel
