#pragma once
// The view of a script node of type "native": it shows the view of a native view plug-in that
// the host registered (VantrelEngine::registerView). The node object names the plug-in in
// "_view" and hands the factory "_value" as JSON; the object is the live view's element (the
// plug-in's events reach its _emitViewEvent) and gets the live view's id in "_viewId", which
// _creatorUtils.callNativeView takes (or the node object itself). The plug-in's view fills the
// node inside its padding and border, laid out like any node; the live view is destroyed when
// its node is forgotten or its world released.

#include "ui/nodes/node.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class CreatorUIStore;
class NativeViews;

class NodeNative : public Node {
 public:
  NodeNative(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
             CreatorUIStore* store);
  ~NodeNative() override;

  // Makes the live view once the node is registered.
  void didBuild(UIScreen& screen) override;
  void nodeWillBeForgotten() override;
  void didApplyLayout() override;

  std::optional<std::int64_t> viewId() const { return viewId_; }
  const std::shared_ptr<platform::view::View>& hostedView() const { return hosted_; }

 private:
  // The world's release destroyed the live view: its view goes too.
  void liveViewReleased();
  void placeHostedView();

  CreatorUIStore* store_;
  ProtectedValue nodeJS_;
  std::string viewName_;
  std::optional<nlohmann::json> value_;
  std::weak_ptr<NativeViews> registry_;
  std::optional<std::int64_t> viewId_;
  std::shared_ptr<platform::view::View> hosted_;
};

// Installs NodeNative as the class of node type "native".
void registerNativeNodeClass();

}  // namespace vantrel
