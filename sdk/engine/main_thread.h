#pragma once

#include <functional>

namespace vantrel {

// Runs `body` now on the main thread, or queues it on the main loop from any other thread.
void onMainThread(std::function<void()> body);

}  // namespace vantrel
