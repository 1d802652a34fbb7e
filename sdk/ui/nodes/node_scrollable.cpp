#include "ui/nodes/node_scrollable.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/nodes/node_factory.h"

#include <algorithm>

namespace vantrel {

namespace pv = platform::view;

NodeScrollable::NodeScrollable(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                               CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject),
      store_(store),
      scrollView_(pv::View::make<pv::ScrollView>()) {
  if (context && nodeObject) nodeJS_ = ProtectedValue(context, nodeObject);
  // Scrolling takes presses and wheel events over the whole node, its empty parts included.
  setUserInteractionEnabled(true);
  scrollView_->setHasVerticalScroller(true);
  scrollView_->setHasHorizontalScroller(false);
  addSubview(scrollView_);
  // The handlers die with the scroll view, which dies with this node.
  scrollView_->setOffsetHandler([this](pv::Point offset) { offsetChanged(offset); });
  scrollView_->setLiveScrollEndHandler([this] { dispatchListeners("srl", {}); });
}

NodeScrollable::~NodeScrollable() {
  scrollView_->setOffsetHandler(nullptr);
  scrollView_->setLiveScrollEndHandler(nullptr);
}

void NodeScrollable::setScrollAxis(int axis) {
  axis_ = axis == 2 ? Axis::Horizontal : axis == 3 ? Axis::Both : Axis::Vertical;
  scrollView_->setHasVerticalScroller(showScrollbar_ && axis != 2);
  scrollView_->setHasHorizontalScroller(showScrollbar_ && axis_ != Axis::Vertical);
  scheduleContentSizeUpdate();
}

int NodeScrollable::scrollAxis() const {
  switch (axis_) {
    case Axis::Horizontal: return 2;
    case Axis::Both: return 3;
    case Axis::Vertical: break;
  }
  return 1;
}

void NodeScrollable::setShowScrollbar(bool show) { showScrollbar_ = show; }

void NodeScrollable::applyFrame() {
  NodeProtocol::applyFrame();
  scrollView_->setFrame(bounds());
  scheduleContentSizeUpdate();
}

void NodeScrollable::scheduleContentSizeUpdate() {
  if (contentSizeScheduled_) return;
  contentSizeScheduled_ = true;
  std::weak_ptr<pv::View> weak = weak_from_this();
  platform::postToMain([weak] {
    auto self = std::static_pointer_cast<NodeScrollable>(weak.lock());
    if (!self) return;
    self->contentSizeScheduled_ = false;
    self->updateContentSize();
  });
}

void NodeScrollable::updateContentSize() {
  // Sizing the document may scroll, and the scroll listeners may remove the node.
  const std::shared_ptr<pv::View> keep = shared_from_this();
  const pv::Size own = bounds().size();
  double width = own.width, height = own.height;
  for (const auto& child : documentView().subviews()) {
    if (child->isHidden()) continue;
    width = std::max(width, child->frame().maxX());
    height = std::max(height, child->frame().maxY());
  }
  if (axis_ == Axis::Vertical) width = own.width;
  if (axis_ == Axis::Horizontal) height = own.height;
  const pv::Rect frame = documentView().frame();
  if (frame.width != width || frame.height != height) documentView().setFrame({frame.x, frame.y, width, height});
}

double NodeScrollable::debugScroll(double offset) {
  // Sizing and scrolling call the scroll listeners, which may remove the node and drop its views:
  // the offset is read from the views kept here.
  const std::shared_ptr<pv::View> keep = shared_from_this();
  const std::shared_ptr<pv::ScrollView> scroller = scrollView_;
  const bool horizontal = axis_ == Axis::Horizontal;
  updateContentSize();
  scroller->scrollTo(horizontal ? pv::Point{offset, 0} : pv::Point{0, offset});
  return horizontal ? scroller->offset().x : scroller->offset().y;
}

void NodeScrollable::offsetChanged(pv::Point offset) {
  // Keep the node while its listeners run: they may remove it.
  const std::shared_ptr<pv::View> keep = shared_from_this();
  const double along = axis_ == Axis::Horizontal ? offset.x : offset.y;
  if (JSContextRef context = nodeJS_.context()) {
    const JSValueRef argument = JSValueMakeNumber(context, along);
    dispatchListeners("sl", std::span<const JSValueRef>(&argument, 1));
  }
  didScroll(along);
}

void NodeScrollable::dispatchListeners(const char* name, std::span<const JSValueRef> arguments) {
  JSContextRef context = nodeJS_.context();
  JSObjectRef node = nodeJS_.object();
  // A node its screen has forgotten reports nothing more, though its view may show a moment.
  if (!show() || !context || !node || isWorldReleased(context)) return;
  const ProtectedValue keep = nodeJS_;
  JSValueRef listeners = getProperty(context, node, name);
  if (getIfNotEmpty(context, listeners)) call_list(context, listeners, arguments);
}

void registerScrollableNodeClass() {
  registerNodeClass("scrollable", [](const NodeCreation& c) {
    return std::make_shared<NodeScrollable>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
