/*
 * Fake node classes that implement the bridge's ability interfaces and only record what reaches
 * them, so tests can check each call by reading public fields. installBridgeFakes registers each
 * class under a type name through installFake: "image" for FakeImage, "test-*" names for the rest.
 * The fixtures install them before opening screens whose nodes use those types.
 */
#pragma once
// Stand-ins for the node classes the bridge and the self-test hooks reach through abilities:
// inputs, images, virtual lists, buttons and scrollables. They record what they receive.

#include "fake_nodes.h"

#include "engine/script_helpers.h"
#include "ui/creator_ui_store.h"
#include "engine/script_value.h"
#include "ui/screen/bridge_abilities.h"
#include "ui/touch/self_test_abilities.h"

namespace vantrel::testing {

class FakeField : public Node, public NodeTextValue, public NodeTypable {
 public:
  // area is true only for the "test-area" type; listeners is read once, at construction, from
  // whether the JS object has a non-empty "cl" property.
  FakeField(std::string type, CUINodeRef node, JSContextRef context, JSObjectRef object)
      : Node(type, node, context, object), area(type == "test-area"),
        listeners(getIfNotEmpty(context, getProperty(context, object, "cl")) != nullptr) {}
  std::string textValue() const override { return text; }
  void updateNode(JSContextRef context, const std::string& key, JSValueRef value) override {
    // Only the "value" key changes the text; every other key is ignored.
    if (key == "value") text = toText(context, value);
  }
  bool isTextArea() const override { return area; }
  bool hasChangeListeners() const override { return listeners; }
  // Typed text is appended, never replacing what is there.
  void debugType(const std::string& typed) override { text += typed; }
  std::string text;
  bool area;
  bool listeners;
};

class FakeImage : public Node, public NodeSourceRectangle {
 public:
  using Node::Node;
  std::optional<platform::view::Rect> sourceRect() const override { return rect; }
  // Counts every call it receives; deciding whether to call at all is left to the bridge.
  void setSourceRect(platform::view::Rect r) override {
    rect = r;
    ++crops;
  }
  std::optional<platform::view::Rect> rect;
  int crops = 0;
};

class FakeVList : public Node, public NodeVListControl {
 public:
  using Node::Node;
  void refresh() override { ++refreshes; }
  // Finds the owning screen through the store, by this node's own handle.
  std::shared_ptr<UIScreen> ownerScreen() const override { return CreatorUIStore::getNodeScreen(handleValue(nodePtr())); }
  void mount(JSContextRef, const std::string& key, JSValueRef) override { mounted.push_back(key); }
  void scrollToY(double y) override { scrolls.push_back(y); }
  int refreshes = 0;
  std::vector<std::string> mounted;
  std::vector<double> scrolls;
};

class FakeClickButton : public FakeButton, public NodeClickable {
 public:
  using FakeButton::FakeButton;
  void emitClick() override { ++clicks; }
  int clicks = 0;
};

class FakeScroll : public Node, public NodeDebugScroll {
 public:
  using Node::Node;
  // Negative offsets clamp to 0; the stored offset is returned.
  double debugScroll(double y) override { return offset = std::max(0.0, y); }
  double offset = 0;
};

inline void installBridgeFakes() {
  installFake<FakeField>("test-input");
  installFake<FakeField>("test-area");
  installFake<FakeImage>("image");
  installFake<FakeVList>("test-vlist");
  installFake<FakeClickButton>("test-button");
  installFake<FakeScroll>("test-scroll");
}

}  // namespace vantrel::testing
