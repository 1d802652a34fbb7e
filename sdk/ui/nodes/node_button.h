#pragma once
// The view of "button" nodes: takes every press inside its frame (its children never get one),
// tells the node object "_emitTouchStart", "_emitLongPress" (0.5 s into a press that has not
// moved more than 10 points) and "_emitClick" (a release inside, unless the press became a long
// press), each with pointer id 1 and the window point; turns the style core's pressed state on
// while held (inside an animation of the style's "duration" when it has one); keeps the store's
// set of held buttons; hands trackers the script returns to the store's drag trackers.

#include "ui/nodes/node.h"
#include "ui/nodes/node_kinds.h"
#include "ui/touch/self_test_abilities.h"

#include "engine/protected_value.h"

#include <optional>

namespace vantrel {

class CreatorUIStore;

class NodeButton : public Node, public NodeTransition, public NodeClickable {
 public:
  static constexpr std::int64_t kPointerId = 1;
  static constexpr double kLongPressDelay = 0.5;          // seconds
  static constexpr double kLongPressMoveTolerance = 10;   // points

  NodeButton(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
             CreatorUIStore* store);
  ~NodeButton() override;

  double duration() const override { return duration_; }
  void setDuration(double seconds) override { duration_ = seconds; }

  // The self-test click: touch start and click at the centre of the button's bounds.
  void emitClick() override;

  platform::view::View* hitTest(platform::view::Point point) override;
  void mouseDown(const platform::view::Event& event) override;
  void mouseDragged(const platform::view::Event& event) override;
  void mouseUp(const platform::view::Event& event) override;

  void nodeWillBeForgotten() override;

  bool longPressPending() const { return longPressSource_ != 0; }

 private:
  // Calls a method of the node object with (1, x, y); null when it has none or the world is gone.
  JSValueRef emit(const char* method, platform::view::Point point);
  void setPressed(bool pressed);
  void armLongPress(platform::view::Point windowPoint);
  void cancelLongPress();
  void longPress();

  std::uint64_t nodeId_;
  CreatorUIStore* store_;
  ProtectedValue nodeJS_;
  double duration_ = 0;
  unsigned longPressSource_ = 0;
  std::optional<platform::view::Point> longPressStart_;  // view coordinates
  platform::view::Point pressPoint_;                      // window coordinates
  bool didLongPress_ = false;
};

void registerButtonNodeClass();

}  // namespace vantrel
