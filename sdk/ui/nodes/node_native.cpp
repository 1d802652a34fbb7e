/*
 * Hosts a plug-in's view inside a "native" node. The constructor reads the plug-in name and JSON
 * value from the script object. didBuild asks the store's NativeViews registry to create the live
 * view, adds that view as a subview and writes the live view's id back to the script object, and
 * didApplyLayout keeps the view inside the node's padding and border. Teardown goes through
 * nodeWillBeForgotten, the registry's release callback or the destructor; the first two clear
 * viewId_, so the destructor only destroys an id they did not already handle.
 */
#include "ui/nodes/node_native.h"

#include "engine/script_value.h"
#include "platform/print_line.h"
#include "ui/creator_ui_store.h"
#include "ui/native_views.h"
#include "ui/nodes/node_factory.h"

namespace vantrel {

namespace pv = platform::view;

NodeNative::NodeNative(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                       CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), store_(store) {
  // Without a script object the name and value stay empty, and didBuild returns early because
  // nodeJS_ is empty.
  if (!context || !nodeObject) return;
  nodeJS_ = ProtectedValue(context, nodeObject);
  viewName_ = toText(context, getProperty(context, nodeObject, "_view"));
  value_ = NativeViews::jsonOf(context, getProperty(context, nodeObject, "_value"));
}

NodeNative::~NodeNative() {
  // Only an id not already cleared by nodeWillBeForgotten or the release callback is destroyed
  // here, and only while the registry still exists.
  if (!viewId_) return;
  if (auto registry = registry_.lock()) registry->destroy(*viewId_);
}

void NodeNative::didBuild(UIScreen&) {
  std::shared_ptr<NativeViews> registry = store_ ? store_->nativeViews.lock() : nullptr;
  if (!registry || !nodeJS_) return;
  if (!registry->hasFactory(viewName_)) {
    platform::printErrorLine("Vantrel: no native view is registered as \"" + viewName_ + "\"");
    return;
  }
  // The release callback holds only a weak reference, so it does nothing once this node is gone.
  std::weak_ptr<pv::View> weak = weak_from_this();
  viewId_ = registry->create(viewName_, nodeJS_.context(), nodeJS_.object(), value_, [weak] {
    if (auto self = weak.lock()) static_cast<NodeNative*>(self.get())->liveViewReleased();
  });
  if (!viewId_) {
    platform::printErrorLine("Vantrel: the native view \"" + viewName_ + "\" made nothing");
    return;
  }
  registry_ = registry;
  if (std::shared_ptr<NativeViewInstance> instance = registry->instance(*viewId_)) hosted_ = instance->view();
  // A view that is this node or one of its ancestors is not added, since making it a subview would
  // put the view tree in a cycle.
  if (hosted_ && hosted_.get() != this && !isDescendantOf(hosted_.get())) {
    placeHostedView();
    addSubview(hosted_);
  } else {
    hosted_.reset();
  }
  // Last: a setter may run script code.
  setProperty(nodeJS_.context(), nodeJS_.object(), "_viewId", JSValueMakeNumber(nodeJS_.context(),
                                                                                 static_cast<double>(*viewId_)));
}

void NodeNative::nodeWillBeForgotten() {
  // Out of the registry before it is destroyed: nothing it sends reaches the script any more.
  if (viewId_) {
    if (auto registry = registry_.lock()) registry->destroy(*viewId_);
    viewId_.reset();
  }
  // Moving out of hosted_ leaves it empty, so didApplyLayout stops placing the view.
  if (std::shared_ptr<pv::View> hosted = std::move(hosted_)) hosted->removeFromSuperview();
}

void NodeNative::liveViewReleased() {
  viewId_.reset();
  if (std::shared_ptr<pv::View> hosted = std::move(hosted_)) hosted->removeFromSuperview();
}

void NodeNative::didApplyLayout() {
  if (hosted_) placeHostedView();
}

void NodeNative::placeHostedView() {
  const pv::EdgeInsets inset = layoutContentInsets(nodePtr());
  const pv::Size size = frame().size();
  // Example: a 100×40 frame with 8-point insets on every side gives the hosted view {8, 8, 84,
  // 24}; insets wider than the frame clamp that side's size to 0.
  hosted_->setFrame({inset.left, inset.top, std::max(size.width - inset.left - inset.right, 0.0),
                     std::max(size.height - inset.top - inset.bottom, 0.0)});
}

void registerNativeNodeClass() {
  registerNodeClass("native", [](const NodeCreation& c) {
    return std::make_shared<NodeNative>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
