#pragma once
// Change notices from the layer trees to the windows that show them: a count that every change
// of any layer moves on, and a one-time wake-up for a window that sleeps while nothing changes.

#include <cstdint>

namespace platform::view::detail {

std::uint64_t layerChangeCount();
void noteLayerChange();

// `wake(owner)` is called once at the next change; waiting again after that needs a new call.
void waitForLayerChange(void* owner, void (*wake)(void* owner));
void stopWaitingForLayerChange(void* owner);

}  // namespace platform::view::detail
