#include "offscreen_root.h"

#include "platform/print_line.h"
#include "platform/view/png.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/ui_screen.h"
#include "ui/screen/widget_host.h"

namespace vantrel {

namespace pv = platform::view;

OffscreenRoot::OffscreenRoot(CreatorUIStore& store)
    : store_(store), root_(pv::View::make(pv::Rect(0, 0, kWidth, kHeight))) {
  store_.onScreenOpen = [this](const std::shared_ptr<pv::View>& view) {
    if (screenView_ && screenView_ != view) screenView_->removeFromSuperview();
    screenView_ = view;
    view->setFrame(root_->bounds());
    root_->insertSubview(view, 0);  // beneath open widgets
    store_.setScreenTransition(0);
    if (const auto& screen = store_.currentScreen())
      screen->calculateLayout(static_cast<float>(kWidth), static_cast<float>(kHeight));
  };
  store_.onScreenClose = [this] {
    // The close arrives a turn late: a screen opened meanwhile stays.
    const auto& current = store_.currentScreen();
    if (!screenView_ || (current && current->rootNode && current->rootNode->viewPtr() == screenView_)) return;
    screenView_->removeFromSuperview();
    screenView_.reset();
  };
  store_.onWidgetOpen = [this](const std::shared_ptr<WidgetHost>& host) {
    host->setAutoresizingMask(pv::kAutoresizeFlexibleWidth | pv::kAutoresizeFlexibleHeight);
    root_->addSubview(host);
  };
  store_.onWidgetClose = [](const std::shared_ptr<WidgetHost>& host) { host->removeFromSuperview(); };
  store_.onToast = [](const std::string& message, std::int32_t) { platform::printLine("[toast] " + message); };
  store_.setInsets(0, 0, 0, 0);
  store_.setSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
}

OffscreenRoot::~OffscreenRoot() {
  store_.onScreenOpen = nullptr;
  store_.onScreenClose = nullptr;
  store_.onWidgetOpen = nullptr;
  store_.onWidgetClose = nullptr;
  store_.onToast = nullptr;
}

bool OffscreenRoot::writePng(const std::string& path, std::string* error) {
  return pv::renderViewToPng(*root_, {kWidth, kHeight}, path, 1.0, pv::Color::white(), error);
}

}  // namespace vantrel
