#pragma once
// What the input and text-area node views share on top of their editable view: the node's
// handle, listeners and frame state, the styled font and colours, the script's "cl", "fl" and
// "bl" listener arrays, and the self-test typing hook.

#include "ui/nodes/node_kinds.h"
#include "ui/nodes/node_protocol.h"
#include "ui/touch/self_test_abilities.h"

#include "engine/protected_value.h"
#include "platform/view/editable_text.h"
#include "platform/view/event_dispatcher.h"
#include "platform/view/text.h"

#include <JavaScriptCore/JavaScript.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class CreatorUIStore;

// A script value as the editable nodes show it: "" for undefined and null, else its string form.
std::string scriptValueText(JSContextRef context, JSValueRef value);

// The parts that do not depend on the view class.
class NodeEditableState {
 public:
  NodeEditableState(CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject, CreatorUIStore* store);

  // The text colour when the theme has none.
  static platform::view::Color builtInTextColor() { return platform::view::Color::white(); }
  static platform::view::Color defaultPlaceholderColor() { return platform::view::Color::white().withAlpha(0.4); }

 protected:
  // Calls every function of the node object's array `name` (when it is an array), in order.
  void callListeners(const char* name, const std::string* text) const;
  // Resolves the font of the fields below into family, weight and italic when it is stale.
  const platform::view::TextStyle& resolvedFont();
  // The shown screen that holds the node, else the store's current one.
  std::shared_ptr<UIScreen> owningScreen(CUINodeRef node) const;
  // Marks the layout node dirty and schedules its screen's flush when it is shown and measured.
  void remeasure(CUINodeRef node, bool shown) const;
  // The height the text node measures for one line of the current font.
  double oneLineHeight();
  // "fl" on gaining focus; "bl" on losing it, a turn later when the node is being forgotten
  // (its screen is in the middle of changing).
  void focusChanged(bool focused);
  bool hasListeners(const char* name) const;
  static platform::view::Color themeTextColor();
  static std::optional<std::string> themeFontFamily();

  CreatorUIStore* store_;
  ProtectedValue jsNode_;
  ProtectedValue onLayout_;
  std::optional<platform::view::AffineTransform> matrix_;
  bool show_ = true;
  bool forgotten_ = false;
  bool needsFontUpdate_ = true;
  double fontSize_ = 14;
  int fontWeight_ = 400;
  std::optional<std::string> fontFamily_;
  std::uint8_t fontStyle_ = 0;
  std::string placeholderText_;
  std::optional<platform::view::Color> placeholderTint_;
  bool hasExplicitColor_ = false;
  bool hasExplicitFontFamily_ = false;
  platform::view::Color textColor_;
  platform::view::TextAlignment alignment_ = platform::view::TextAlignment::Left;

 private:
  platform::view::TextStyle resolved_;
  platform::view::TextLayout lineProbe_;
};

// The node face of an editable view class (a TextField or a TextView).
template <class EditableView>
class NodeEditable : public EditableView,
                     public NodeEditableState,
                     public NodeProtocol,
                     public NodeTextStyling,
                     public NodeInputStyling,
                     public NodeTextValue,
                     public NodeTypable {
 public:
  NodeEditable(CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject, CreatorUIStore* store)
      : NodeEditableState(nodePtr, context, nodeObject, store), nodePtr_(nodePtr) {
    this->setChangeHandler([this] { userEdited(); });
    this->setFocusHandler([this](bool focused) { focusChanged(focused); });
    this->setEndEditingHandler([this] { callListeners("bl", nullptr); });
  }

  // NodeProtocol
  platform::view::View& view() override { return *this; }
  CUINodeRef nodePtr() const override { return nodePtr_; }
  bool show() const override { return show_; }
  void setShow(bool shown) override { show_ = shown; }
  const std::optional<platform::view::AffineTransform>& matrix() const override { return matrix_; }
  void setMatrix(std::optional<platform::view::AffineTransform> m) override { matrix_ = m; }
  const ProtectedValue& onLayout() const override { return onLayout_; }
  void nodeWillBeForgotten() override {
    forgotten_ = true;
    platform::view::EventDispatcher::viewWillLeaveTree(*this);
  }
  // The text keeps inside the node's padding and border; the measure was of what lies inside.
  void didApplyLayout() override { this->setContentPadding(layoutContentInsets(nodePtr_)); }

  // NodeTextStyling
  void setColor(platform::view::Color color) override {
    hasExplicitColor_ = true;
    textColor_ = color;
    applyFont();
  }
  void resetColor() override {
    hasExplicitColor_ = false;
    textColor_ = themeTextColor();
    applyFont();
  }
  void setFontSize(double size) override {
    if (!std::isfinite(size)) return;
    fontSize_ = std::clamp(size, 0.0, 10000.0);
    fontChanged();
  }
  void setFontWeight(int weight) override {
    fontWeight_ = std::clamp(weight, 1, 1000);
    fontChanged();
  }
  void setFontStyle(std::uint8_t style) override {
    fontStyle_ = style;
    fontChanged();
  }
  void setFontFamily(const std::string& family) override {
    hasExplicitFontFamily_ = true;
    fontFamily_ = family;
    fontChanged();
  }
  void resetFontFamily() override {
    hasExplicitFontFamily_ = false;
    fontFamily_ = themeFontFamily();
    fontChanged();
  }
  void setTextAlign(TextAlignment alignment) override {
    switch (alignment) {
      case TextAlignment::Center: alignment_ = platform::view::TextAlignment::Center; break;
      case TextAlignment::Right: alignment_ = platform::view::TextAlignment::Right; break;
      case TextAlignment::Natural:
      case TextAlignment::Left: alignment_ = platform::view::TextAlignment::Left; break;
    }
    applyFont();
  }
  void applyThemeDefaults(std::optional<platform::view::Color> color,
                          std::optional<std::string> fontFamily) override {
    if (!hasExplicitColor_) {
      textColor_ = color.value_or(builtInTextColor());
      applyFont();
    }
    if (!hasExplicitFontFamily_ && fontFamily != fontFamily_) {
      fontFamily_ = std::move(fontFamily);
      needsFontUpdate_ = true;
      applyFont();
    }
  }
  void invalidateResolvedFont() override {
    needsFontUpdate_ = true;
    applyFont();
  }

  // NodeInputStyling
  void setPlaceholder(const std::string& placeholder) override {
    placeholderText_ = placeholder;
    this->EditableView::setPlaceholder(placeholder);
  }
  void setPlaceholderColor(std::optional<platform::view::Color> color) override {
    placeholderTint_ = color;
    this->EditableView::setPlaceholderColor(color.value_or(defaultPlaceholderColor()));
  }

  // NodeTextValue
  std::string textValue() const override { return this->text(); }

  // NodeTypable
  bool hasChangeListeners() const override { return hasListeners("cl"); }
  void debugType(const std::string& text) override {
    this->setText(text);
    userEdited();
  }

  // For tests.
  double fontSize() const { return fontSize_; }
  const std::optional<std::string>& fontFamily() const { return fontFamily_; }

 protected:
  // Applies the resolved font and colours to the view.
  virtual void applyFont() {
    platform::view::TextStyle style = resolvedFont();
    style.size = fontSize_;
    style.color = textColor_;
    style.alignment = alignment_;
    style.lineHeight = lineHeight();
    this->setTextStyle(style);
  }
  virtual double lineHeight() const { return 0; }
  // After each user edit, before the "cl" listeners.
  virtual void willReportEdit() {}

  void fontChanged() {
    needsFontUpdate_ = true;
    applyFont();
    remeasure(nodePtr_, show_);
  }

 private:
  void userEdited() {
    willReportEdit();
    const std::string text = this->text();
    callListeners("cl", &text);
  }

  CUINodeRef nodePtr_;
};

}  // namespace vantrel
