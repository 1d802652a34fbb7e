/*
 * Captures a handle's current view and compares by identity, so a reused handle counts as gone.
 */
#include "ui/screen/node_watch.h"

#include "ui/creator_ui_store.h"

namespace vantrel {

NodeWatch::NodeWatch(std::uint64_t handle) : handle_(handle), view_(CreatorUIStore::getNodeShared(handle)) {}

bool NodeWatch::alive() const { return view_ && CreatorUIStore::getNode(handle_) == view_.get(); }

}  // namespace vantrel
