#pragma once
// What the `_creatorUI` bridge asks of image and virtual-list node views. Node classes that
// have these abilities implement them; a view without one ignores the calls that need it.

#include "platform/view/geometry.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class UIScreen;

// Image views: a crop rectangle in image pixels.
class NodeSourceRectangle {
 public:
  virtual ~NodeSourceRectangle() = default;
  virtual std::optional<platform::view::Rect> sourceRect() const = 0;
  // Stores the rectangle, scales both axes independently and shows the picture cropped anew.
  virtual void setSourceRect(platform::view::Rect rect) = 0;
};

// Virtual-list views.
class NodeVListControl {
 public:
  virtual ~NodeVListControl() = default;
  // Lays the mounted items out again.
  virtual void refresh() = 0;
  // The screen that built the list; null once it has gone.
  virtual std::shared_ptr<UIScreen> ownerScreen() const = 0;
  // Builds the views of one item from its script node object on the owner screen.
  virtual void mount(JSContextRef context, const std::string& key, JSValueRef node) = 0;
  // Scrolls the list's content to (0, y) and reflects the new position.
  virtual void scrollToY(double y) = 0;
};

}  // namespace vantrel
