/*
 * Keeps a running count of layer changes and a list of one-shot waiters. Each change raises the
 * count, then wakes and removes every waiter. Waiters are keyed by owner, so waiting again
 * replaces the owner's earlier entry instead of adding a second one.
 */
#include "change_notice.h"

#include <algorithm>
#include <vector>

namespace platform::view::detail {

namespace {

struct Waiter {
  void* owner;
  void (*wake)(void*);
};

std::uint64_t g_changes = 0;
std::vector<Waiter>& waiters() {
  static std::vector<Waiter> list;
  return list;
}

}  // namespace

std::uint64_t layerChangeCount() { return g_changes; }

void noteLayerChange() {
  ++g_changes;
  if (waiters().empty()) return;
  // Taken out first: a woken window may wait again at once.
  std::vector<Waiter> woken;
  woken.swap(waiters());
  for (const Waiter& waiter : woken) waiter.wake(waiter.owner);
}

void waitForLayerChange(void* owner, void (*wake)(void*)) {
  // At most one entry is kept per owner.
  stopWaitingForLayerChange(owner);
  waiters().push_back({owner, wake});
}

void stopWaitingForLayerChange(void* owner) {
  std::erase_if(waiters(), [owner](const Waiter& waiter) { return waiter.owner == owner; });
}

}  // namespace platform::view::detail
