/*
 * Node subclasses for text, input and transition nodes that keep what they receive in public
 * fields and counters, so a test can check what the store and appliers called. installFake
 * registers one of them under a type name with the node factory. After that, nodes of that type
 * are built as the fake from the creation's type, node, context and object.
 */
#pragma once
// Stand-ins for node classes that later land, with the abilities the store and the appliers
// reach them through; they record what they receive.

#include "ui/nodes/node.h"
#include "ui/nodes/node_factory.h"
#include "ui/nodes/node_kinds.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

class FakeText : public Node, public NodeTextStyling, public NodeTextValue {
 public:
  using Node::Node;
  // Every measure counts the call and returns the same packed 120 by 30 size, so a test can tell
  // whether layout measured again.
  std::int64_t measure(float, std::uint8_t, float, std::uint8_t) override {
    ++measureCount;
    return packMeasuredSize(120, 30);
  }
  void setColor(platform::view::Color c) override { color = c; }
  // Clears the colour and counts the reset, so a test can tell a reset from a set.
  void resetColor() override { color.reset(); ++resets; }
  void setFontSize(double) override {}
  void setFontWeight(int w) override { weight = w; }
  void setFontStyle(std::uint8_t) override {}
  void setFontFamily(const std::string& f) override { family = f; }
  void resetFontFamily() override { family.reset(); }
  void setLineHeight(double) override {}
  void setTextAlign(TextAlignment a) override { align = a; }
  // Records the last theme defaults passed, empty or not, and counts the calls.
  void applyThemeDefaults(std::optional<platform::view::Color> c, std::optional<std::string> f) override {
    themeColor = c;
    themeFamily = f;
    ++themeCalls;
  }
  void invalidateResolvedFont() override { ++fontInvalidations; }
  // Always reports the same text value.
  std::string textValue() const override { return "typed"; }

  int measureCount = 0, resets = 0, themeCalls = 0, fontInvalidations = 0, weight = 0;
  std::optional<platform::view::Color> color, themeColor;
  std::optional<std::string> family, themeFamily;
  TextAlignment align = TextAlignment::Natural;
};

class FakeInput : public Node, public NodeInputStyling {
 public:
  using Node::Node;
  void setPlaceholderColor(std::optional<platform::view::Color>) override {}
  void setPlaceholder(const std::string& p) override { placeholders.push_back(p); }
  void setInputType(const std::string&) override {}
  // Keeps only the key of each update, in call order.
  void updateNode(JSContextRef, const std::string& key, JSValueRef) override { updates.push_back(key); }
  std::vector<std::string> placeholders, updates;
};

class FakeButton : public Node, public NodeTransition {
 public:
  using Node::Node;
  // Returns the last duration set, starting at 0.
  double duration() const override { return duration_; }
  void setDuration(double seconds) override { duration_ = seconds; }
  double duration_ = 0;
};

template <class Fake>
void installFake(const std::string& type) {
  // The factory lambda builds a shared Fake from the creation record's fields.
  registerNodeClass(type, [](const NodeCreation& c) {
    return std::make_shared<Fake>(c.type, c.node, c.context, c.object);
  });
}

}  // namespace vantrel::testing
