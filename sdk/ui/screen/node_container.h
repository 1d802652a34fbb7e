#pragma once
// The root views of screens ("screen") and widgets ("widget"). A plain container lets presses
// on its empty area through to the views below; an interactive one ("_interactive" true) takes
// them itself and reports them to its script node through a ScreenTouchHandler.

#include "ui/nodes/node.h"
#include "ui/touch/screen_touch_handler.h"

#include <memory>

namespace vantrel {

class CreatorUIStore;

class NodeContainer : public Node {
 public:
  NodeContainer(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                CreatorUIStore* store);

  bool interactive() const { return interactive_; }
  const ScreenTouchHandler* touchHandler() const { return touchHandler_.get(); }

  platform::view::View* hitTest(platform::view::Point point) override;
  void didBuild(UIScreen& screen) override;

  // Installs the class for "screen" and "widget".
  static void registerClasses();

 private:
  CreatorUIStore* store_;
  bool interactive_ = false;
  ProtectedValue nodeJS_;
  std::unique_ptr<ScreenTouchHandler> touchHandler_;
};

}  // namespace vantrel
