/*
 * Turns an animation's elapsed time into a progress fraction. applyTiming clamps t to [0, 1] and
 * either keeps it linear or shapes it with one of three fixed cubic Bézier easing curves.
 * Animation::progressAt divides the time since beginTime by the duration, feeds that through
 * applyTiming, and reports false before the animation has begun.
 */
#include "platform/view/animation.h"

#include <algorithm>
#include <cmath>

namespace platform::view {

namespace {
// A cubic Bézier from (0,0) to (1,1) with control points (x1,y1), (x2,y2): solve x(s) = t for s
// by bisection (monotonic in s), answer y(s).
double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  // Bézier coordinate for control values p1 and p2 at parameter s, with the end points fixed at 0
  // and 1.
  auto coord = [](double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  double lo = 0, hi = 1, s = t;
  // Forty halvings shrink the bracket to about 1e-12, well below any visible step.
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (coord(x1, x2, s) < t) lo = s; else hi = s;
  }
  return coord(y1, y2, s);
}
}  // namespace

double applyTiming(TimingFunction timing, double t) {
  t = std::clamp(t, 0.0, 1.0);
  // The ends return exactly 0 or 1 instead of a bisection's near miss.
  if (t == 0 || t == 1) return t;
  switch (timing) {
    case TimingFunction::Linear: return t;
    case TimingFunction::EaseIn: return cubicBezier(0.42, 0, 1, 1, t);
    case TimingFunction::EaseOut: return cubicBezier(0, 0, 0.58, 1, t);
    case TimingFunction::EaseInEaseOut: return cubicBezier(0.42, 0, 0.58, 1, t);
  }
  return t;
}

bool Animation::progressAt(double now, double& progress) const {
  if (std::isnan(beginTime) || now < beginTime) return false;
  // A zero, negative or NaN duration fails `duration > 0`, so such an animation shows as finished
  // once it has begun.
  if (!(duration > 0) || now >= beginTime + duration) {
    progress = 1;
    return true;
  }
  progress = applyTiming(timing, (now - beginTime) / duration);
  return true;
}

}  // namespace platform::view
