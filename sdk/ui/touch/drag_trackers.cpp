/*
 * Keeps one script drag handler for each pointer id and calls its onMove and onEnd with an event
 * that holds the client position and the change since the last reported point. start stores the
 * object returned for a press, and move passes each movement to onMove while the tracker lasts.
 * end removes the tracker before calling onEnd. releaseWorld drops every tracker whose handler
 * lives in the given world.
 */
#include "ui/touch/drag_trackers.h"

#include "engine/script_value.h"
#include "engine/script_world.h"

namespace vantrel {

namespace {

JSObjectRef dragEvent(JSContextRef context, platform::view::Point point, platform::view::Point last) {
  JSObjectRef event = JSObjectMake(context, nullptr, nullptr);
  setProperty(context, event, "clientX", JSValueMakeNumber(context, point.x));
  setProperty(context, event, "clientY", JSValueMakeNumber(context, point.y));
  // Deltas are taken from the last point: a last point of (10,20) and a point of (15,18) give
  // deltaX 5 and deltaY -2.
  setProperty(context, event, "deltaX", JSValueMakeNumber(context, point.x - last.x));
  setProperty(context, event, "deltaY", JSValueMakeNumber(context, point.y - last.y));
  return event;
}

// Calls handler[method](event); a missing or non-function method does nothing. Errors go to the
// world's exception handler.
void invoke(const ProtectedValue& handler, const char* method, platform::view::Point point,
            platform::view::Point last) {
  JSContextRef context = handler.context();
  JSObjectRef object = handler.object();
  // A handler whose world has been released is never called.
  if (!context || !object || isWorldReleased(context)) return;
  JSValueRef function = getProperty(context, object, method);
  if (!function || !isFunction(context, function)) return;
  JSValueRef event = dragEvent(context, point, last);
  // The handler object is passed as this.
  callFunction(context, JSValueToObject(context, function, nullptr), object, {&event, 1});
}

}  // namespace

bool DragTrackers::start(std::int64_t pointerId, JSContextRef context, JSValueRef result,
                         platform::view::Point press) {
  // A result that is no object, such as undefined, starts no tracker.
  if (!result || !JSValueIsObject(context, result)) return false;
  JSObjectRef object = JSValueToObject(context, result, nullptr);
  TrackHandler tracker;
  tracker.handler = ProtectedValue(context, result);
  JSStringRef onMove = JSStringCreateWithUTF8CString("onMove");
  // onMove's presence is checked once, at start: a method added later is never called, and one
  // that is present but is no function is looked up on each move and skipped.
  tracker.hasMove = JSObjectHasProperty(context, object, onMove);
  JSStringRelease(onMove);
  tracker.lastLocation = press;
  // A new start for the same pointer id replaces its tracker without calling the old one's onEnd.
  trackers_[pointerId] = std::move(tracker);
  return true;
}

void DragTrackers::move(std::int64_t pointerId, platform::view::Point point) {
  auto found = trackers_.find(pointerId);
  if (found == trackers_.end() || !found->second.hasMove) return;
  // The call may replace or drop the tracker; work on a copy and touch the table afterwards.
  const ProtectedValue handler = found->second.handler;
  const platform::view::Point last = found->second.lastLocation;
  invoke(handler, "onMove", point, last);
  found = trackers_.find(pointerId);
  // lastLocation moves on only if the same handler is still tracked; a tracker that replaced it
  // during the call keeps its own last point.
  if (found != trackers_.end() && found->second.handler.value() == handler.value()) found->second.lastLocation = point;
}

void DragTrackers::end(std::int64_t pointerId, platform::view::Point point) {
  auto found = trackers_.find(pointerId);
  if (found == trackers_.end()) return;
  // The tracker is moved out and erased before the call, so a tracker that onEnd starts for the
  // same pointer is not erased.
  const TrackHandler tracker = std::move(found->second);
  trackers_.erase(found);
  // The onEnd delta is measured from the last onMove point, or from the press when no move was
  // recorded.
  invoke(tracker.handler, "onEnd", point, tracker.lastLocation);
}

void DragTrackers::releaseWorld(JSContextRef context) {
  std::erase_if(trackers_, [context](const auto& entry) { return entry.second.handler.isIn(context); });
}

}  // namespace vantrel
