#pragma once
// Drag trackers: the objects a script's touch-start handler returns, kept by pointer id until
// the press ends. Each receives "onMove" and "onEnd" with {clientX, clientY, deltaX, deltaY},
// deltas measured from the position of the previous call (first: the press).

#include "engine/protected_value.h"

#include "platform/view/geometry.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <map>

namespace vantrel {

struct TrackHandler {
  ProtectedValue handler;
  bool hasMove = false;  // read when the tracker was made
  platform::view::Point lastLocation;
};

class DragTrackers {
 public:
  // Keeps `result` as the tracker of the pointer when it is an object (anything else starts no
  // drag), replacing any tracker there without ending it. True when a tracker was kept.
  bool start(std::int64_t pointerId, JSContextRef context, JSValueRef result, platform::view::Point press);

  void move(std::int64_t pointerId, platform::view::Point point);
  // Calls "onEnd" when the handler has it now; the tracker is dropped in every case.
  void end(std::int64_t pointerId, platform::view::Point point);

  // Drops the tracker without calling it.
  void drop(std::int64_t pointerId) { trackers_.erase(pointerId); }

  bool has(std::int64_t pointerId) const { return trackers_.count(pointerId) != 0; }
  std::size_t size() const { return trackers_.size(); }
  // Drops the trackers made in that world.
  void releaseWorld(JSContextRef context);
  void clear() { trackers_.clear(); }

 private:
  std::map<std::int64_t, TrackHandler> trackers_;
};

}  // namespace vantrel
