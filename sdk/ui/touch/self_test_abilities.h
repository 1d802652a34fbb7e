#pragma once
// What the self-test hooks ask of node views. Node classes that can be typed into, scrolled or
// clicked implement these; the hooks find them by asking each view of a screen in build order.

#include <string>

namespace vantrel {

// Inputs and text areas.
class NodeTypable {
 public:
  virtual ~NodeTypable() = default;
  virtual bool isTextArea() const = 0;
  // Whether the script node's "cl" is a non-empty array.
  virtual bool hasChangeListeners() const = 0;
  virtual void debugType(const std::string& text) = 0;
};

// Scrollable views: scrolls to y and answers the resulting offset.
class NodeDebugScroll {
 public:
  virtual ~NodeDebugScroll() = default;
  virtual double debugScroll(double y) = 0;
};

// Buttons: a press and a click at the centre, as a user makes them.
class NodeClickable {
 public:
  virtual ~NodeClickable() = default;
  virtual void emitClick() = 0;
};

}  // namespace vantrel
