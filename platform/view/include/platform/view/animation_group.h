#pragma once
// Animation groups and transactions.
//
// Layer changes animate only inside an animation group: there, changes of opacity, transform
// and frame animate from the value shown at that moment to the new one, under the property's
// key, replacing an earlier animation of it. Everywhere else changes take effect at once. A
// Transaction with actions disabled turns implicit animation off inside a group too.

#include "platform/view/animation.h"

#include <functional>
#include <memory>

namespace platform::view {

struct AnimationGroupOptions {
  double duration = 0.25;
  TimingFunction timing = TimingFunction::EaseInEaseOut;
  bool allowsImplicitAnimation = true;
};

// Runs `changes` at once inside a group. `completion` runs on the main loop once every animation
// added inside the group (implicit or explicit) has ended or been removed; with none, at the
// next turn of the main loop.
void runAnimationGroup(const AnimationGroupOptions& options, const std::function<void()>& changes,
                       std::function<void()> completion = {});

// RAII scope: while it lives (innermost wins) changes made inside a group do not animate.
class Transaction {
 public:
  explicit Transaction(bool disableActions = true);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  bool previous_;
};

// Ends and removes finished animations, calls completions, and marks animated layers for
// redrawing. The window calls it once per frame; tests call it after stepping the clock.
void advanceAnimations();
// Whether some layer still has an animation that changes what is shown.
bool hasRunningAnimations();

namespace detail {
// What the layer setters ask: the options of the group to animate with, or null.
const AnimationGroupOptions* implicitAnimationOptions();
// Ties an animation to the open group (if any) so that the group's completion waits for it.
void attachToOpenGroup(Animation& animation);
}  // namespace detail

}  // namespace platform::view
