/*
 * Builds the plain node view. It fills its layer's contents with aspect fill, hides spacers, and
 * keeps the node object's layout listeners. Its hit test passes presses on to subviews but never
 * claims them itself.
 */
#include "ui/nodes/node.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "ui/decorations/view_decorations.h"

namespace vantrel {

namespace pv = platform::view;

Node::Node(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject)
    : type_(std::move(type)), nodePtr_(nodePtr) {
  layer().setContentsGravity(pv::ContentsGravity::ResizeAspectFill);
  if (type_ == "spacer") setHidden(true);
  if (context && nodeObject) {
    JSValueRef listeners = getProperty(context, nodeObject, "ll");
    if (JSObjectRef list = getIfNotEmpty(context, listeners)) onLayout_ = ProtectedValue(context, list);
  }
}

pv::View* Node::hitTest(pv::Point point) {
  if (!isUserInteractionEnabled()) return nullptr;
  pv::View* hit = View::hitTest(point);
  // Returning null when the hit lands on this view itself lets the search go on to views beneath
  // it.
  return hit == this ? nullptr : hit;
}

}  // namespace vantrel
