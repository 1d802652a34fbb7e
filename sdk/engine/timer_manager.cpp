/*
 * Runs script timeouts and intervals as GLib timeout sources on the default main context, and
 * hands per-frame loops to the AnimationManager under the same id counter. Each timer's entry in
 * timers_ holds its source, callback and repeat flag. The source carries only a Firing, so a
 * dispatch looks its callback up by id and a cleared id calls nothing. fire calls the callback
 * after releasing lock_, and clear and cancelAll destroy sources after releasing it.
 */
#include "engine/timer_manager.h"

#include <glib.h>

#include <cmath>
#include <utility>
#include <vector>

namespace vantrel {

// Owned by its source: the destroy notify set in createTimer deletes it.
struct TimerManager::Firing {
  TimerManager* manager;
  int64_t id;
};

TimerManager::TimerManager(AnimationManager& animationManager) : animationManager_(animationManager) {}

TimerManager::~TimerManager() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [id, entry] : timers_) {
    g_source_destroy(entry.source);
    g_source_unref(entry.source);
  }
  timers_.clear();
}

// 1.2 gives 2, -5 or NaN gives 0, and 3e9 gives 2147483647.
unsigned TimerManager::clampDelay(double delayMs) {
  if (!std::isfinite(delayMs) || delayMs <= 0) return 0;
  if (delayMs >= kMaxDelayMs) return static_cast<unsigned>(kMaxDelayMs);
  return static_cast<unsigned>(std::ceil(delayMs));
}

int64_t TimerManager::setLoop(ProtectedValue callback) {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t id = ++nextId_;
  animationManager_.addLoop(id, std::move(callback));
  return id;
}

int64_t TimerManager::createTimer(ProtectedValue callback, double delayMs, bool repeats) {
  unsigned interval = clampDelay(delayMs);
  // A repeating timer of 0 would be due again on every turn of the loop and keep it busy.
  if (repeats && interval == 0) interval = 1;
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t id = ++nextId_;
  GSource* source = g_timeout_source_new(interval);
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, &TimerManager::fire, new Firing{this, id},
                        [](gpointer data) { delete static_cast<Firing*>(data); });
  // The entry is in the table, under the lock, before the source is attached, so a dispatch finds
  // it.
  timers_[id] = TimerEntry{source, std::move(callback), repeats};
  g_source_attach(source, g_main_context_default());
  return id;
}

int TimerManager::fire(void* data) {
  auto* firing = static_cast<Firing*>(data);
  // An id no longer in the table, or a one-shot timer, removes the source from the main loop.
  return firing->manager->fire(firing->id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool TimerManager::fire(int64_t id) {
  ProtectedValue callback;
  bool repeats = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = timers_.find(id);
    if (found == timers_.end()) return false;
    // A copy, so the callback outlives the erase below and any clear the callback itself makes.
    callback = found->second.callback;
    repeats = found->second.repeats;
    if (!repeats) {
      // A fired timeout is done: its entry goes now, so the table does not grow without end.
      g_source_unref(found->second.source);
      timers_.erase(found);
    }
  }
  // Never under the lock: the callback may create and clear timers.
  callback.call();
  return repeats;
}

void TimerManager::clear(int64_t id) {
  GSource* source = nullptr;
  ProtectedValue dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = timers_.find(id);
    if (found != timers_.end()) {
      source = found->second.source;
      // Moved out so the callback is released at the end of the call, after the lock is let go.
      dropped = std::move(found->second.callback);
      timers_.erase(found);
    } else {
      // An id with no timer entry may belong to a loop, since loops share the id space.
      animationManager_.removeLoop(id);
    }
  }
  if (source != nullptr) {
    g_source_destroy(source);
    g_source_unref(source);
  }
}

void TimerManager::cancelAll(JSContextRef context) {
  std::vector<GSource*> sources;
  std::vector<ProtectedValue> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = timers_.begin(); it != timers_.end();) {
      // Only timeouts and intervals are matched here; loops stay in the AnimationManager.
      if (it->second.callback.isIn(context)) {
        sources.push_back(it->second.source);
        dropped.push_back(std::move(it->second.callback));
        it = timers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (GSource* source : sources) {
    g_source_destroy(source);
    g_source_unref(source);
  }
}

size_t TimerManager::timerCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return timers_.size();
}

}  // namespace vantrel
