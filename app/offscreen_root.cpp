/*
 * Builds a windowless root view and wires it to the UI store the way the application's window
 * does. The constructor points the store's event dispatcher and mouse query at this root, installs
 * the content host's hooks and runs a first layout. The destructor takes these back in reverse
 * order. Resizing, scene view factories and snapshots all go through the shared content host, so
 * the pixel ratio that resize stores is the one that new scene views and compositions use.
 */
#include "offscreen_root.h"

#include "runtime/vantrel_engine.h"
#include "platform/view/png.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"

#include <cmath>

namespace vantrel {

namespace pv = platform::view;

OffscreenRoot::OffscreenRoot(CreatorUIStore& store)
    : store_(store), root_(pv::View::make(pv::Rect(0, 0, kWidth, kHeight))), events_(root_) {
  ViewHost::attachRoot(*root_, this);
  compositor_.setClearColor(pv::Color::white());
  store_.eventDispatcher = &events_;
  store_.isLeftMouseDown = [this] { return events_.isMouseDown(); };
  content_ = std::make_shared<WindowContentHost>(root_, store_.weak_from_this());
  WindowContentHost::installHooks(content_, store_);
  content_->layoutScreen();
}

OffscreenRoot::~OffscreenRoot() {
  // The hooks hold the content host weakly: once it is gone they do nothing (toasts print).
  content_.reset();
  // The dispatcher is cleared only if it still points here, so one that another host set after
  // this root is left in place.
  if (store_.eventDispatcher == &events_) store_.eventDispatcher = nullptr;
  store_.isLeftMouseDown = nullptr;
  ViewHost::attachRoot(*root_, nullptr);
}

bool OffscreenRoot::resize(pv::Size size, double ratio) {
  const auto side = [](double points) { return std::isfinite(points) && points >= 1 && points <= kMaxSide; };
  // Every limit is checked before anything changes. For example, 4096 points at ratio 2 makes 8192
  // pixels and passes, while at ratio 2.5 it makes 10240 and is refused.
  if (!side(size.width) || !side(size.height) || !std::isfinite(ratio) || !(ratio > 0) || ratio > kMaxRatio ||
      size.width * ratio > kMaxPixelSide || size.height * ratio > kMaxPixelSide)
    return false;
  size_ = size;
  ratio_ = ratio;
  // The ratio first: the scene views then size their drawables once more, with the new bounds.
  if (Rezazad2OView* view = view2d()) view->setPixelRatio(ratio);
  if (ZoduvorIZOdar* view = view3d()) view->setPixelRatio(ratio);
  root_->setFrame(pv::Rect(0, 0, size.width, size.height));
  content_->layoutScreen();
  return true;
}

void OffscreenRoot::showSceneViews(VantrelEngine& engine) {
  VantrelEngine* scenes = &engine;
  // The factories capture this and read ratio_ when they make a view, so a view made after a
  // resize starts at the new ratio.
  content_->setSceneViewFactories(
      [scenes, this] {
        auto view = std::make_shared<ZoduvorIZOdar>(*scenes, !scenes->creatorUI().glCaptureSupport());
        view->setPixelRatio(ratio_);
        return view;
      },
      [scenes, this] {
        auto view = std::make_shared<Rezazad2OView>(*scenes);
        view->setPixelRatio(ratio_);
        return view;
      });
}

// dynamic_cast yields null both when the host shows no view and when it shows one of another type.
Rezazad2OView* OffscreenRoot::view2d() const { return dynamic_cast<Rezazad2OView*>(content_->view2d().get()); }

ZoduvorIZOdar* OffscreenRoot::view3d() const { return dynamic_cast<ZoduvorIZOdar*>(content_->glView().get()); }

const pv::Image& OffscreenRoot::compose() { return compositor_.compose(root_->layer(), size_, ratio_); }

bool OffscreenRoot::writePng(const std::string& path, std::string* error) {
  return pv::renderViewToPng(*root_, size_, path, ratio_, pv::Color::white(), error);
}

}  // namespace vantrel
