/*
 * Groups animations so that one completion runs after all of them are done. runAnimationGroup
 * opens a group, runs the changes, then closes it. attachToOpenGroup counts each animation started
 * in the innermost open group and wraps that animation's completion so it lowers the count. The
 * group's completion is posted to the main loop once the group is closed and nothing is pending. A
 * Transaction can switch implicit animations off for a scope, and advanceAnimations visits the
 * registered layers to end the animations that have finished.
 */
#include "platform/view/animation_group.h"

#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "animation_registry.h"
#include "change_notice.h"
#include "platform/view/layer.h"

#include <set>
#include <vector>

namespace platform::view {

namespace {

// pending counts attached animations not yet finished. closed stops animations that finish while
// the changes are still running from firing the group early. fired keeps the completion to a
// single post.
struct GroupState {
  int pending = 0;
  bool closed = false;
  bool fired = false;
  std::function<void()> completion;
};

void fireWhenDone(const std::shared_ptr<GroupState>& state) {
  // The completion fires only when all three hold: the group is closed, no animation is pending,
  // and it has not fired before.
  if (!state->closed || state->pending > 0 || state->fired) return;
  state->fired = true;
  if (state->completion) platform::postToMain(std::move(state->completion));
}

struct OpenGroup {
  AnimationGroupOptions options;
  std::shared_ptr<GroupState> state;
};

std::vector<OpenGroup>& openGroups() {
  static std::vector<OpenGroup> groups;
  return groups;
}

bool& actionsDisabled() {
  static bool disabled = false;
  return disabled;
}

std::set<Layer*>& animatedLayers() {
  static std::set<Layer*> layers;
  return layers;
}

}  // namespace

namespace detail {

const AnimationGroupOptions* implicitAnimationOptions() {
  // Only the innermost open group decides. Inside a disabled Transaction, no options are returned.
  if (openGroups().empty() || actionsDisabled()) return nullptr;
  const AnimationGroupOptions& options = openGroups().back().options;
  return options.allowsImplicitAnimation ? &options : nullptr;
}

void attachToOpenGroup(Animation& animation) {
  if (openGroups().empty()) return;
  std::shared_ptr<GroupState> state = openGroups().back().state;
  ++state->pending;
  // The animation's own completion runs first, then the group's count drops. The shared_ptr keeps
  // the state alive after the group is closed.
  animation.completion = [inner = std::move(animation.completion), state](bool finished) {
    if (inner) inner(finished);
    --state->pending;
    fireWhenDone(state);
  };
}

void registerAnimatedLayer(Layer* layer) {
  animatedLayers().insert(layer);
  // A layer that starts animating counts as a change, which wakes windows waiting for one.
  noteLayerChange();
}
void unregisterAnimatedLayer(Layer* layer) { animatedLayers().erase(layer); }

}  // namespace detail

void runAnimationGroup(const AnimationGroupOptions& options, const std::function<void()>& changes,
                       std::function<void()> completion) {
  auto state = std::make_shared<GroupState>();
  state->completion = std::move(completion);
  openGroups().push_back({options, state});
  // Changes inside the group animate even when an outer scope disabled actions.
  const bool previous = actionsDisabled();
  // Actions are re-enabled for the changes and restored afterwards, even when nested inside a
  // disabled Transaction.
  actionsDisabled() = false;
  if (changes) changes();
  actionsDisabled() = previous;
  openGroups().pop_back();
  state->closed = true;
  // When no animation was attached, pending is 0 and the completion is posted right here.
  fireWhenDone(state);
}

Transaction::Transaction(bool disableActions) : previous_(actionsDisabled()) { actionsDisabled() = disableActions; }
Transaction::~Transaction() { actionsDisabled() = previous_; }

void advanceAnimations() {
  if (animatedLayers().empty()) return;
  const double now = animationClock().now();
  // A layer may be unregistered during the pass, so the loop iterates over a copy of the set.
  std::vector<Layer*> layers(animatedLayers().begin(), animatedLayers().end());
  std::vector<std::function<void()>> completions;
  for (Layer* layer : layers) {
    if (!animatedLayers().count(layer)) continue;  // gone during this pass
    layer->endFinishedAnimations(now, completions);
  }
  // Completions run only after every layer has been visited. A completion that starts or removes
  // animations therefore cannot disturb the pass.
  for (auto& completion : completions) completion();
}

bool hasRunningAnimations() {
  if (animatedLayers().empty()) return false;
  const double now = animationClock().now();
  for (Layer* layer : animatedLayers())
    if (layer->hasRunningAnimation(now)) return true;
  return false;
}

}  // namespace platform::view
