#pragma once
// The plain container node view, and the base of the node classes that later stand for other
// node types. A plain container never takes mouse events itself: only its descendants do, so
// presses on its empty area reach the views below it.

#include "ui/nodes/node_protocol.h"

#include "platform/view/view.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

namespace vantrel {

class Node : public platform::view::View, public NodeProtocol {
 public:
  // Hidden when the type is "spacer"; layout listeners from the object's "ll".
  Node(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject);

  const std::string& type() const { return type_; }

  platform::view::View& view() override { return *this; }
  CUINodeRef nodePtr() const override { return nodePtr_; }
  bool show() const override { return show_; }
  void setShow(bool show) override { show_ = show; }
  const std::optional<platform::view::AffineTransform>& matrix() const override { return matrix_; }
  void setMatrix(std::optional<platform::view::AffineTransform> matrix) override { matrix_ = matrix; }
  const ProtectedValue& onLayout() const override { return onLayout_; }

  platform::view::View* hitTest(platform::view::Point point) override;

 private:
  std::string type_;
  CUINodeRef nodePtr_;
  ProtectedValue onLayout_;
  std::optional<platform::view::AffineTransform> matrix_;
  bool show_ = true;
};

}  // namespace vantrel
