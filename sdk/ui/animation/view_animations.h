#pragma once
// Style animations of UI nodes without tweening of their own: target values are staged on the
// node's animation layer, and switching that layer on or off inside a view animation group lets
// every property the change touches move with the view layer's implicit animation.
//
// animateTo: a one-shot run ends by moving the staged values into the inline style; a loop runs
// cycles tied to a generation, so that a newer animation of the node stops an older loop at its
// next step. animateFrom shows the values at once and animates back to the node's own values.

#include "ui_core.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

namespace vantrel {

inline constexpr std::uint16_t kAnimationStyleLayer = 61044;

class ViewAnimations {
 public:
  ViewAnimations() = delete;

  // An unregistered or zero node, or a style that is not a plain object: nothing at all.
  static void animateTo(std::uint64_t node, JSContextRef context, JSValueRef style);
  static void animateFrom(std::uint64_t node, JSContextRef context, JSValueRef style);

  // The node is gone: its loop generation and pending steps are dropped.
  static void forget(std::uint64_t node);
  static bool isLooping(std::uint64_t node);
};

}  // namespace vantrel
