#pragma once
// How every applier finds its view: the screen by id, the node view in that screen's table,
// taken as the kind the property needs. Null when any of them is missing.

#include "ui/creator_ui_store.h"
#include "ui/screen/ui_screen.h"

#include "ui_core.h"

namespace vantrel {

inline NodeProtocol* lookupNode(std::int32_t screenId, CUINodeRef node) {
  std::shared_ptr<UIScreen> screen = CreatorUIStore::getScreen(screenId);
  return screen ? screen->node(node) : nullptr;
}

template <class Kind>
Kind* lookupAs(std::int32_t screenId, CUINodeRef node) {
  return dynamic_cast<Kind*>(lookupNode(screenId, node));
}

inline platform::view::View* lookupView(std::int32_t screenId, CUINodeRef node) {
  NodeProtocol* found = lookupNode(screenId, node);
  return found ? &found->view() : nullptr;
}

}  // namespace vantrel
