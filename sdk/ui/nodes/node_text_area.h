#pragma once
// The view of a script node of type "textarea": editable text of many lines, wrapped inside
// insets of 2 points across (plus 5 points of line padding) and 6 points down. It reports edits
// to "cl", focus to "fl" and blur to "bl", grows with its text when the layout leaves its
// height open (never below one line plus 12 points) and honours a fixed line height.

#include "ui/nodes/node_input_base.h"

#include "platform/view/text_view.h"

namespace vantrel {

class NodeTextArea : public NodeEditable<platform::view::TextView> {
 public:
  static constexpr double kInsetWidth = 2;
  static constexpr double kInsetHeight = 6;
  static constexpr double kLinePadding = 5;

  NodeTextArea(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
               CreatorUIStore* store);

  std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) override;
  void updateNode(JSContextRef context, const std::string& key, JSValueRef value) override;
  void setLineHeight(double height) override;
  void setInputType(const std::string& type) override { (void)type; }
  bool isTextArea() const override { return true; }

 protected:
  double lineHeight() const override { return lineHeight_; }
  void willReportEdit() override { remeasure(nodePtr(), show()); }

 private:
  double lineHeight_ = 0;
  platform::view::TextLayout measureLayout_;
};

// Installs NodeTextArea as the class of node type "textarea".
void registerTextAreaNodeClass();

}  // namespace vantrel
