#pragma once
// The process's main loop: the GLib default main context, run on the main thread.
// Everything that touches scripts, views or engines runs there; other threads post work to it.

#include <chrono>
#include <functional>

namespace platform {

// True on the thread that started the process (the thread that runs the main loop).
bool isMainThread();

// Queues `work` on the main loop. Safe from any thread; posts run in the order they were made.
void postToMain(std::function<void()> work);

// Runs `work` now when called on the main thread, else queues it like postToMain.
void runOnMain(std::function<void()> work);

// Runs the main loop until quitMainLoop() is called. Main thread only.
void runMainLoop();

// Makes runMainLoop() return after the current dispatch. Safe from any thread.
void quitMainLoop();

// Dispatches what is ready, waiting at most `maxWait` for something to become ready.
// For tests and headless runners that drive the loop themselves. Main thread only.
void pumpMainLoop(std::chrono::milliseconds maxWait = std::chrono::milliseconds(0));

// Pumps the loop until `done()` holds or `timeout` passes; returns done(). Main thread only.
bool pumpMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace platform
