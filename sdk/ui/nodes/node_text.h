#pragma once
// The view of a script node of type "text": read-only text in the font, colour and paragraph
// settings its styles resolve to, measured for the layout core.

#include "ui/nodes/node.h"
#include "ui/nodes/node_kinds.h"

#include "platform/view/text.h"

#include <optional>
#include <string>

namespace vantrel {

class CreatorUIStore;

class NodeText : public Node, public NodeTextStyling, public NodeTextOnlyStyling {
 public:
  enum class TextDecoration { None, Underline, LineThrough };

  // The text colour when the theme has none.
  static platform::view::Color builtInTextColor() { return platform::view::Color::white(); }

  NodeText(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
           CreatorUIStore* store);

  // NodeProtocol
  std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) override;
  void updateNode(JSContextRef context, const std::string& key, JSValueRef value) override;
  void didApplyLayout() override;

  // NodeTextStyling
  void setColor(platform::view::Color color) override;
  void resetColor() override;
  void setFontSize(double size) override;
  void setFontWeight(int weight) override;
  void setFontStyle(std::uint8_t style) override;
  void setFontFamily(const std::string& family) override;
  void resetFontFamily() override;
  void setLineHeight(double height) override;
  void setTextAlign(TextAlignment alignment) override;
  void applyThemeDefaults(std::optional<platform::view::Color> color,
                          std::optional<std::string> fontFamily) override;
  void invalidateResolvedFont() override;

  // NodeTextOnlyStyling
  void setLetterSpacing(double spacing) override;
  void setTextDecoration(const std::string& decoration) override;
  int maximumNumberOfLines() const override { return maxLines_; }
  void setMaximumNumberOfLines(int lines) override;
  void invalidateMeasure() override;
  void setTextOverflow(const std::string& overflow) override;

  // The text shown. Not a text value: `getTextValue` answers "" for text nodes.
  std::string textValue() const { return content_; }

  // For tests and the benchmark.
  const platform::view::TextStyle& appliedStyle() const { return layout_.style(); }
  double fontSize() const { return fontSize_; }
  int fontWeight() const { return fontWeight_; }
  std::uint8_t fontStyle() const { return fontStyle_; }
  const std::optional<std::string>& fontFamily() const { return fontFamily_; }
  bool hasMeasure() const { return hasMeasure_; }

  // Builds the content into the text layout, resolving the font first when it is stale.
  void applyContent();
  // Sets the text and applies it at once; a text update does this on a later turn.
  void showText(std::string text);

 protected:
  void draw(cairo_t* cr) override;

 private:
  void fontChanged();
  std::shared_ptr<UIScreen> owningScreen() const;

  CreatorUIStore* store_;
  bool hasMeasure_ = false;
  std::string content_;
  platform::view::TextStyle resolvedFont_;  // family, weight and italic of the cached font
  bool needsFontUpdate_ = true;
  double fontSize_ = 14;
  int fontWeight_ = 400;
  std::optional<std::string> fontFamily_;
  std::uint8_t fontStyle_ = 0;
  bool hasExplicitColor_ = false;
  bool hasExplicitFontFamily_ = false;
  TextDecoration decoration_ = TextDecoration::None;
  double letterSpacing_ = 0;
  double lineHeight_ = 0;
  platform::view::Color textColor_;
  platform::view::TextAlignment alignment_ = platform::view::TextAlignment::Left;
  platform::view::LineBreak lineBreak_ = platform::view::LineBreak::WordWrap;
  int maxLines_ = 0;
  platform::view::TextLayout layout_;
  // The node's padding and border: the text is drawn inside them.
  platform::view::EdgeInsets padding_;
};

// Installs NodeText as the class of node type "text".
void registerTextNodeClass();

}  // namespace vantrel
