/*
 * Hands the body unchanged to the platform main loop's runOnMain.
 */
#include "engine/main_thread.h"

#include "platform/main_loop.h"

namespace vantrel {

void onMainThread(std::function<void()> body) { platform::runOnMain(std::move(body)); }

}  // namespace vantrel
