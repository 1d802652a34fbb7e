#pragma once
// One animation of one layer property, as layers keep them under a key.

#include "platform/view/geometry.h"

#include <functional>
#include <limits>
#include <variant>

namespace platform::view {

enum class AnimatedProperty {
  Opacity,       // double
  Transform,     // AffineTransform
  Frame,         // Rect
  TranslationX,  // double: the translation part of the transform along x
  TranslationY,  // double
};

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

// Progress (0..1) through the curve at linear time t (0..1).
double applyTiming(TimingFunction timing, double t);

using AnimationValue = std::variant<double, AffineTransform, Rect>;

struct Animation {
  AnimatedProperty property = AnimatedProperty::Opacity;
  AnimationValue from = 0.0;
  AnimationValue to = 0.0;
  double duration = 0.25;  // seconds; at most 0 ends at once
  double delay = 0;        // seconds after being added
  TimingFunction timing = TimingFunction::EaseInEaseOut;
  // Keep showing the end value after the end, until removed.
  bool fillForwards = false;
  // Drop the animation when it ends (the layer shows its model value again unless it fills).
  bool removedOnCompletion = true;
  // Called once when the animation ends (true) or is removed or replaced before (false).
  std::function<void(bool finished)> completion;

  // Set by the layer when it is added.
  double beginTime = std::numeric_limits<double>::quiet_NaN();

  bool hasEnded(double now) const { return now >= beginTime + std::max(duration, 0.0); }
  // The progress after the timing curve at `now`, or nothing before the start.
  bool progressAt(double now, double& progress) const;
};

}  // namespace platform::view
