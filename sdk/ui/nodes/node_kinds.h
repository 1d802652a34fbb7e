#pragma once
// The abilities through which the property appliers and the UI store reach text-bearing,
// editable, transitioning, image, video and scrolling node views. Node classes implement the
// ones they have; a view without an ability ignores the properties that need it.

#include "platform/view/color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

enum class TextAlignment { Natural, Left, Center, Right };

// Text, input and text area.
class NodeTextStyling {
 public:
  virtual ~NodeTextStyling() = default;
  virtual void setColor(platform::view::Color color) = 0;
  virtual void resetColor() = 0;
  virtual void setFontSize(double size) = 0;
  virtual void setFontWeight(int weight) = 0;
  virtual void setFontStyle(std::uint8_t style) = 0;  // 0 upright, 2 italic
  virtual void setFontFamily(const std::string& family) = 0;
  virtual void resetFontFamily() = 0;
  virtual void setLineHeight(double height) = 0;
  virtual void setTextAlign(TextAlignment alignment) = 0;
  virtual void applyThemeDefaults(std::optional<platform::view::Color> color,
                                  std::optional<std::string> fontFamily) = 0;
  virtual void invalidateResolvedFont() = 0;
};

// What only the text node has.
class NodeTextOnlyStyling {
 public:
  virtual ~NodeTextOnlyStyling() = default;
  virtual void setLetterSpacing(double spacing) = 0;  // then content applied and re-measured
  virtual void setTextDecoration(const std::string& decoration) = 0;
  virtual int maximumNumberOfLines() const = 0;
  virtual void setMaximumNumberOfLines(int lines) = 0;
  virtual void invalidateMeasure() = 0;
  virtual void setTextOverflow(const std::string& overflow) = 0;
};

// Input and text area.
class NodeInputStyling {
 public:
  virtual ~NodeInputStyling() = default;
  virtual void setPlaceholderColor(std::optional<platform::view::Color> color) = 0;
  virtual void setPlaceholder(const std::string& placeholder) = 0;
  virtual void setInputType(const std::string& type) = 0;
};

class NodeTextValue {
 public:
  virtual ~NodeTextValue() = default;
  virtual std::string textValue() const = 0;
};

// Views whose style changes can animate (the button).
class NodeTransition {
 public:
  virtual ~NodeTransition() = default;
  virtual double duration() const = 0;  // seconds
  virtual void setDuration(double seconds) = 0;
};

class NodeImageStyling {
 public:
  virtual ~NodeImageStyling() = default;
  virtual void setTintColor(std::optional<platform::view::Color> color) = 0;  // none removes it
  virtual void setObjectFit(const std::string& fit) = 0;
  virtual void refreshCanvasSurface(std::int64_t surfaceId) = 0;
};

class NodeVideoStyling {
 public:
  virtual ~NodeVideoStyling() = default;
  virtual void setObjectFit(const std::string& fit) = 0;
};

class NodeScrollStyling {
 public:
  virtual ~NodeScrollStyling() = default;
  virtual void setScrollAxis(int axis) = 0;  // 1 vertical, 2 horizontal, 3 both
  virtual int scrollAxis() const = 0;
  virtual void setShowScrollbar(bool show) = 0;
};

}  // namespace vantrel

namespace vantrel {

// The virtual list's host side: the core's list callbacks reach the list view through this.
class NodeVListHandling {
 public:
  virtual ~NodeVListHandling() = default;
  virtual void sync(const char** unmountKeys, std::int32_t unmountCount, const char** mountKeys,
                    std::int32_t mountCount) = 0;
  virtual void adjust(float offset) = 0;
  virtual void edge(bool atEnd) = 0;
};

}  // namespace vantrel
