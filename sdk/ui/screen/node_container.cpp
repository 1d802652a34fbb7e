/*
 * Builds the root views of screens and widgets. The node object's "_interactive" flag is read
 * once, at construction. An interactive container keeps its script node protected, does its own
 * hit testing, and gets its touch handler once it has been built.
 */
#include "ui/screen/node_container.h"

#include "engine/script_value.h"
#include "ui/nodes/node_factory.h"

namespace vantrel {

namespace pv = platform::view;

NodeContainer::NodeContainer(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                             CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), store_(store) {
  JSValueRef flag = nodeObject ? getProperty(context, nodeObject, "_interactive") : nullptr;
  interactive_ = flag && JSValueToBoolean(context, flag);
  if (interactive_) {
    setUserInteractionEnabled(true);
    nodeJS_ = ProtectedValue(context, nodeObject);
  }
}

pv::View* NodeContainer::hitTest(pv::Point point) {
  // Only interactive containers skip Node's hit test and use View's.
  if (!interactive_) return Node::hitTest(point);
  return View::hitTest(point);
}

void NodeContainer::didBuild(UIScreen&) {
  // The handler watches the view weakly, so it needs the view shared: made once built.
  if (interactive_ && store_ && !touchHandler_)
    touchHandler_ = std::make_unique<ScreenTouchHandler>(weak_from_this(), nodeJS_, *store_);
}

void NodeContainer::registerClasses() {
  // Both type names use the same factory, which makes a NodeContainer from the creation record.
  for (const char* type : {"screen", "widget"})
    registerNodeClass(type, [](const NodeCreation& c) {
      return std::make_shared<NodeContainer>(c.type, c.node, c.context, c.object, c.store);
    });
}

}  // namespace vantrel
