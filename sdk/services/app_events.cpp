/*
 * Delivers lifecycle and network events to one script callback per world. A process-wide
 * reachability source, guarded by a mutex, is copied when each AppEvents is built; the object it
 * returns is kept in reachability_, and its reports reach pathUpdate only while alive_ still
 * exists. emit posts to the main thread, where a copy of the callback list is called with the
 * event name and optional data. didHide and returnToForeground move state_ between "active" and
 * "background", emitting once per change.
 */
#include "services/app_events.h"

#include "engine/main_thread.h"
#include "engine/script_value.h"
#include "platform/reachability_monitor.h"

#include <algorithm>
#include <mutex>

namespace vantrel {
namespace {

// One lock for the shared source, so setReachabilitySource and constructors on different threads
// never read and write it at once.
std::mutex sourceLock;

AppEvents::ReachabilitySource& currentSource() {
  static AppEvents::ReachabilitySource source = AppEvents::defaultReachabilitySource();
  return source;
}

}  // namespace

AppEvents::ReachabilitySource AppEvents::defaultReachabilitySource() {
  return [](std::function<void(bool)> report) -> std::shared_ptr<void> {
    return std::make_shared<platform::ReachabilityMonitor>(std::move(report));
  };
}

void AppEvents::setReachabilitySource(ReachabilitySource source) {
  std::lock_guard guard(sourceLock);
  currentSource() = std::move(source);
}

AppEvents::AppEvents() {
  ReachabilitySource source;
  {
    std::lock_guard guard(sourceLock);
    // Copied under the lock and called outside it, so the lock is not held while the monitor is
    // being set up.
    source = currentSource();
  }
  if (source) {
    // The weak pointer to alive_ turns a report that arrives after destruction into a no-op
    // instead of a call on a dead object.
    reachability_ = source([alive = std::weak_ptr<bool>(alive_), this](bool satisfied) {
      if (!alive.expired()) pathUpdate(satisfied);
    });
  }
}

AppEvents::~AppEvents() {
  reachability_.reset();  // no report may arrive while the rest goes
  // Expires every weak pointer handed out, so emits still queued on the main thread return without
  // touching callbacks_.
  alive_.reset();
}

void AppEvents::registerAppEvent(JSContextRef context, JSValueRef callback) {
  // Dropping the world's old callback first keeps at most one per world.
  removeCallbacks(context);
  callbacks_.emplace_back(context, callback);
}

void AppEvents::removeCallbacks(JSContextRef context) {
  std::erase_if(callbacks_, [context](const ProtectedValue& callback) { return callback.isIn(context); });
}

void AppEvents::emit(const std::string& name, std::optional<std::string> data) {
  // Name and data are captured by value, so the caller's strings may be gone before this runs.
  onMainThread([alive = std::weak_ptr<bool>(alive_), this, name, data = std::move(data)] {
    if (alive.expired()) return;
    // Read once: a callback may register or drop callbacks while the event goes round.
    const std::vector<ProtectedValue> targets = callbacks_;
    for (const ProtectedValue& callback : targets) {
      JSContextRef context = callback.context();
      // emit("url", "x") passes two arguments; emit("pause") passes only the name, and the null
      // second slot is never handed over.
      const JSValueRef arguments[] = {makeText(context, name), data ? makeText(context, *data) : nullptr};
      callback.call({arguments, data ? 2u : 1u});
    }
  });
}

void AppEvents::didHide() {
  // A second hide while already in the background emits nothing.
  if (state_ == "background") return;
  state_ = "background";
  emit("pause");
}

void AppEvents::returnToForeground() {
  // A show without an earlier hide changes nothing and emits nothing.
  if (state_ != "background") return;
  state_ = "active";
  emit("resume");
}

void AppEvents::pathUpdate(bool satisfied) {
  // Reports true then false: the first only records online, the second emits "offline".
  if (!pathKnown_) {
    pathKnown_ = true;
    online_ = satisfied;
    return;
  }
  if (satisfied == online_) return;
  online_ = satisfied;
  emit(satisfied ? "online" : "offline");
}

}  // namespace vantrel
