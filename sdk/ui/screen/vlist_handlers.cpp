/*
 * Routes the core's virtual-list callbacks to the list's view: each call resolves the screen by id
 * through the store, looks up the node's view there and forwards only when that view is a list.
 */
#include "ui/screen/vlist_handlers.h"

#include "ui/creator_ui_store.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/ui_screen.h"

namespace vantrel {

namespace {

NodeVListHandling* listView(std::int32_t screenId, CUINodeRef list) {
  std::shared_ptr<UIScreen> screen = CreatorUIStore::getScreen(screenId);
  // Null when the id has no screen or when the screen holds no such node; a view that is no list
  // also gives null, because the dynamic_cast fails.
  return screen ? dynamic_cast<NodeVListHandling*>(screen->node(list)) : nullptr;
}

}  // namespace

void vlSyncHandler(std::int32_t screenId, CUINodeRef list, const char** unmountKeys, std::int32_t unmountCount,
                   const char** mountKeys, std::int32_t mountCount) {
  // Negative counts reach the view as 0, so a count of -1 never becomes a negative-length walk
  // over the key array.
  if (NodeVListHandling* view = listView(screenId, list))
    view->sync(unmountKeys, unmountCount < 0 ? 0 : unmountCount, mountKeys, mountCount < 0 ? 0 : mountCount);
}

void vlAdjustHandler(std::int32_t screenId, CUINodeRef list, float offset) {
  if (NodeVListHandling* view = listView(screenId, list)) view->adjust(offset);
}

void vlEdgeHandler(std::int32_t screenId, CUINodeRef list, bool atEnd) {
  if (NodeVListHandling* view = listView(screenId, list)) view->edge(atEnd);
}

}  // namespace vantrel
