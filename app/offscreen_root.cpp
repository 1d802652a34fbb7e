#include "offscreen_root.h"

#include "platform/view/png.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"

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
  if (store_.eventDispatcher == &events_) store_.eventDispatcher = nullptr;
  store_.isLeftMouseDown = nullptr;
  ViewHost::attachRoot(*root_, nullptr);
}

const pv::Image& OffscreenRoot::compose() {
  return compositor_.compose(root_->layer(), contentSize(), 1.0);
}

bool OffscreenRoot::writePng(const std::string& path, std::string* error) {
  return pv::renderViewToPng(*root_, {kWidth, kHeight}, path, 1.0, pv::Color::white(), error);
}

}  // namespace vantrel
