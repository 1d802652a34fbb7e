#pragma once
// The view of a script node of type "input": one editable line, a secure (password) field when
// the style property type is "password". It reports edits to "cl", focus to "fl", and blur and
// Return (which ends the editing; the field keeps its text and the focus) to "bl". It takes new
// values from the script a main-loop turn later without an event, and measures 200 points wide
// and one line of its font plus 8 points high unless the layout gives a size.

#include "ui/nodes/node_input_base.h"

#include "platform/view/text_field.h"

namespace vantrel {

class NodeInput : public NodeEditable<platform::view::TextField> {
 public:
  NodeInput(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
            CreatorUIStore* store);

  std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) override;
  void updateNode(JSContextRef context, const std::string& key, JSValueRef value) override;
  void setLineHeight(double height) override { (void)height; }  // a single line keeps its font's
  void setInputType(const std::string& type) override;
  bool isTextArea() const override { return false; }

  bool secure() const { return isSecure(); }
};

// Installs NodeInput as the class of node type "input".
void registerInputNodeClass();

}  // namespace vantrel
