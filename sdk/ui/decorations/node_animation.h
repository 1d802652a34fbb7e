#pragma once
// Runs a block of view changes inside an animation group (ease-in-ease-out) at a later turn of
// the main loop: after `delay` seconds, or at the next turn when there is none. Changes of
// opacity and frame inside the block animate; transforms animate through setViewTransform,
// which reads inFlight() and duration().

#include <functional>

namespace vantrel {

class NodeAnimation {
 public:
  static void run(double duration, double delay, std::function<void()> animations,
                  std::function<void()> completion = {});

  // True only while a block runs, with the duration of its group.
  static bool inFlight() { return inFlight_; }
  static double duration() { return duration_; }

 private:
  static inline bool inFlight_ = false;
  static inline double duration_ = 0;
};

}  // namespace vantrel
