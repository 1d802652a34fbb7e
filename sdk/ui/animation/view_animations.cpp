/*
 * Drives style animations of UI nodes by staging a script's style on the animation layer;
 * NodeAnimation steps then enable, disable, merge or reset that layer. animateTo either runs one
 * step that enables the layer and later merges it into the inline layer, or starts a loop of
 * cycles. animateFrom shows the style at once and disables it in the step. Two tables keyed by
 * node record the generation each loop or pending animateFrom may act under, and nextGen numbers
 * both, so a callback from an older call finds a different number and does nothing. Callbacks also
 * recheck the node before touching it.
 */
#include "ui/animation/view_animations.h"

#include "engine/script_value.h"
#include "ui/apply_style.h"
#include "ui/creator_ui_store.h"
#include "ui/decorations/node_animation.h"
#include "ui/nodes/node_protocol.h"
#include "ui/screen/node_watch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace vantrel {

namespace {

// Seconds used when a style gives no duration or a non-numeric one.
constexpr double kDefaultDuration = 0.225;
// A year: longer values would not fit the main loop's timers.
constexpr double kLongestSeconds = 365.0 * 86400.0;

struct AnimationParameters {
  double duration = kDefaultDuration;  // seconds
  double delay = 0;                    // seconds
  // A fractional count runs up to the next whole cycle, so 1.5 gives two.
  float loop = 0;                      // 0: one shot; +infinity: until stopped
  bool alternate = true;
};

// The loop allowed to run on each node, and the last animateFrom of each node.
std::unordered_map<std::uint64_t, std::uint64_t>& loopGen() {
  static std::unordered_map<std::uint64_t, std::uint64_t> table;
  return table;
}
std::unordered_map<std::uint64_t, std::uint64_t>& fromGen() {
  static std::unordered_map<std::uint64_t, std::uint64_t> table;
  return table;
}
// Both tables share this counter, so no generation number is used twice.
std::uint64_t nextGen = 1;

NodeProtocol* viewOf(std::uint64_t node) { return CreatorUIStore::getNode(node); }
bool isShown(std::uint64_t node) {
  NodeProtocol* view = viewOf(node);
  return view && view->show();
}

// The node is still this view, and shown.
bool isShownAs(std::uint64_t node, const std::weak_ptr<NodeProtocol>& view) {
  // Comparing the pointer keeps a step from acting on another view that now holds the node's
  // number.
  const std::shared_ptr<NodeProtocol> held = view.lock();
  return held && viewOf(node) == held.get() && held->show();
}

// Milliseconds to seconds; negative and NaN count as 0.
double seconds(double milliseconds) {
  // For example, 500 gives 0.5 seconds, and anything over a year is capped at kLongestSeconds.
  if (!(milliseconds > 0)) return 0.0;
  return std::min(milliseconds / 1000.0, kLongestSeconds);
}

// Applies every style key to the layer except the animation keys, which it returns instead. layer
// and commit are skipped, and a failing applyStyle stops staging the remaining keys.
AnimationParameters stageAnimationStyle(JSContextRef context, JSObjectRef style, std::uint16_t layer,
                                        const NodeWatch& node) {
  AnimationParameters parameters;
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, style);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    const std::string key = toUtf8(name);
    JSValueRef value = styleEntry(context, style, name);
    // A getter may have removed the node: its layout node is gone with it (and its handle may
    // name a new node now).
    if (!node.alive()) break;
    if (!value) continue;
    if (key == "layer" || key == "commit") continue;
    if (key == "duration") {
      // A non-numeric duration falls back to the default, and a non-numeric delay falls back to 0.
      parameters.duration = JSValueIsNumber(context, value) ? seconds(JSValueToNumber(context, value, nullptr))
                                                            : kDefaultDuration;
    } else if (key == "delay") {
      parameters.delay = JSValueIsNumber(context, value) ? seconds(JSValueToNumber(context, value, nullptr)) : 0.0;
    } else if (key == "loop") {
      if (JSValueIsBoolean(context, value)) {
        // true loops until stopped, and false makes the animation one-shot.
        parameters.loop = JSValueToBoolean(context, value) ? std::numeric_limits<float>::infinity() : 0.0f;
      } else if (JSValueIsNumber(context, value)) {
        const double loops = JSValueToNumber(context, value, nullptr);
        // Zero, negative or NaN counts leave the animation one-shot.
        if (loops > 0) parameters.loop = static_cast<float>(loops);
      }
    } else if (key == "loopMode") {
      if (JSValueIsString(context, value) && toText(context, value) == "restart") parameters.alternate = false;
    } else if (!applyStyle(layer, node, key, context, value)) {
      break;
    }
  }
  JSPropertyNameArrayRelease(names);
  return parameters;
}

// The style as a plain object; null for null, undefined, arrays and other values.
JSObjectRef styleObject(JSContextRef context, JSValueRef style) {
  if (!style || !JSValueIsObject(context, style) || JSValueIsArray(context, style)) return nullptr;
  return JSValueToObject(context, style, nullptr);
}

// Handle 0 is never a node.
bool isRegistered(std::uint64_t node) { return node != 0 && viewOf(node) != nullptr; }

// Stops a running loop, whose pending steps then fail isCurrent. The layer is disabled and cleared
// only while the view exists.
void cancelLoop(std::uint64_t node, std::uint16_t layer) {
  auto found = loopGen().find(node);
  if (found == loopGen().end()) return;
  loopGen().erase(found);
  if (!viewOf(node)) return;
  disableNodeLayer(handleFromValue(node), layer);
  resetNodeLayer(handleFromValue(node), layer);
}

// Whether generation g may still run on the node; a loop whose view has gone or is hidden ends.
bool isCurrent(std::uint64_t node, std::uint64_t g) {
  auto found = loopGen().find(node);
  if (found == loopGen().end() || found->second != g) return false;
  if (!isShown(node)) {
    loopGen().erase(found);
    return false;
  }
  return true;
}

void endLoop(std::uint64_t node) {
  loopGen().erase(node);
  // A finished loop leaves no animation values on the layer.
  resetNodeLayer(handleFromValue(node), kAnimationStyleLayer);
}

void startCycle(std::uint64_t node, std::uint64_t g, double remaining, const AnimationParameters& parameters,
                double delay);

void nextCycleOrEnd(std::uint64_t node, std::uint64_t g, double remaining, const AnimationParameters& parameters) {
  // With loop 2, 1 remains after the first cycle and a second cycle starts; after it, 0 ends the
  // loop. Infinity never reaches 0.
  remaining -= 1;
  if (remaining > 0)
    startCycle(node, g, remaining, parameters, 0);
  else
    endLoop(node);
}

void endCycle(std::uint64_t node, std::uint64_t g, double remaining, const AnimationParameters& parameters) {
  if (!isCurrent(node, g)) return;
  // Restart mode drops back to the underlying style at once before the next cycle. Alternate mode
  // runs the disable as its own step with the same duration.
  if (!parameters.alternate) {
    disableNodeLayer(handleFromValue(node), kAnimationStyleLayer);
    nextCycleOrEnd(node, g, remaining, parameters);
    return;
  }
  NodeAnimation::run(
      parameters.duration, 0,
      [node, g] {
        if (isCurrent(node, g)) disableNodeLayer(handleFromValue(node), kAnimationStyleLayer);
      },
      [node, g, remaining, parameters] {
        if (isCurrent(node, g)) nextCycleOrEnd(node, g, remaining, parameters);
      });
}

void startCycle(std::uint64_t node, std::uint64_t g, double remaining, const AnimationParameters& parameters,
                double delay) {
  NodeAnimation::run(
      parameters.duration, delay,
      [node, g] {
        if (isCurrent(node, g)) enableNodeLayer(handleFromValue(node), kAnimationStyleLayer);
      },
      [node, g, remaining, parameters] { endCycle(node, g, remaining, parameters); });
}

}  // namespace

void ViewAnimations::animateTo(std::uint64_t node, JSContextRef context, JSValueRef style) {
  JSObjectRef object = styleObject(context, style);
  if (!isRegistered(node) || !object) return;
  cancelLoop(node, kAnimationStyleLayer);
  // A pending animateFrom completion then finds no entry, so it cannot reset the layer this call
  // stages.
  fromGen().erase(node);
  const NodeWatch watch(node);
  const AnimationParameters parameters = stageAnimationStyle(context, object, kAnimationStyleLayer, watch);
  if (!watch.alive()) return;
  if (!(parameters.loop > 0)) {
    // The steps run later: they act on this node only, never on a new one given its handle.
    const std::weak_ptr<NodeProtocol> view = watch.view();
    NodeAnimation::run(
        parameters.duration, parameters.delay,
        [node, view] {
          if (isShownAs(node, view)) enableNodeLayer(handleFromValue(node), kAnimationStyleLayer);
        },
        [node, view] {
          // Merging into the inline layer keeps the animated values after the step.
          if (isShownAs(node, view)) mergeNodeLayer(handleFromValue(node), kAnimationStyleLayer, kInlineStyleLayer);
        });
    return;
  }
  // A new generation outdates callbacks of any earlier loop on this node.
  const std::uint64_t g = nextGen++;
  loopGen()[node] = g;
  // The delay applies to the first cycle only; later cycles start with 0.
  startCycle(node, g, static_cast<double>(parameters.loop), parameters, parameters.delay);
}

void ViewAnimations::animateFrom(std::uint64_t node, JSContextRef context, JSValueRef style) {
  JSObjectRef object = styleObject(context, style);
  if (!isRegistered(node) || !object) return;
  cancelLoop(node, kAnimationStyleLayer);
  CUINodeRef handle = handleFromValue(node);
  // Cleared and then enabled, the layer shows the staged from-values at once. The step disables it
  // so the node returns to its other layers.
  resetNodeLayer(handle, kAnimationStyleLayer);
  enableNodeLayer(handle, kAnimationStyleLayer);
  const NodeWatch watch(node);
  const AnimationParameters parameters = stageAnimationStyle(context, object, kAnimationStyleLayer, watch);
  if (!watch.alive()) return;
  const std::uint64_t g = nextGen++;
  fromGen()[node] = g;
  const std::weak_ptr<NodeProtocol> view = watch.view();
  NodeAnimation::run(
      parameters.duration, parameters.delay,
      [node, view] {
        if (isShownAs(node, view)) disableNodeLayer(handleFromValue(node), kAnimationStyleLayer);
      },
      // The from-values are spent: left on the layer they would return with the next animateTo.
      [node, g] {
        auto found = fromGen().find(node);
        // Only the latest animateFrom may clear the layer; one replaced by a later call returns
        // here.
        if (found == fromGen().end() || found->second != g) return;
        fromGen().erase(found);
        if (viewOf(node)) resetNodeLayer(handleFromValue(node), kAnimationStyleLayer);
      });
}

void ViewAnimations::forget(std::uint64_t node) {
  // Layers are left as they are. Pending loop steps and the from-values reset then find no entry
  // and skip their work.
  loopGen().erase(node);
  fromGen().erase(node);
}

// A loop whose node was hidden mid-way still counts until one of its steps notices and erases it.
bool ViewAnimations::isLooping(std::uint64_t node) { return loopGen().count(node) != 0; }

}  // namespace vantrel
