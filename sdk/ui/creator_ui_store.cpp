#include "ui/creator_ui_store.h"

#include <cmath>

namespace vantrel {

void CreatorUIStore::releaseInputCallbacks(JSContextRef /*context*/) {}

void CreatorUIStore::onOpenScene() {
  if (openScene) openScene();
}

void CreatorUIStore::onCloseScene() {
  if (closeScene) closeScene();
}

void CreatorUIStore::onOpen2dScene() {
  if (open2dScene) open2dScene();
}

void CreatorUIStore::onClose2dScene() {
  if (close2dScene) close2dScene();
}

void CreatorUIStore::setDisplaySize(float width, float height) {
  displayWidth_ = std::isfinite(width) && width > 0 ? width : 0;
  displayHeight_ = std::isfinite(height) && height > 0 ? height : 0;
}

}  // namespace vantrel
