#include "platform/main_loop.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id mainThreadId = std::this_thread::get_id();

GMainLoop* activeLoop = nullptr;
std::atomic<bool> quitRequested{false};

gboolean runPosted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

bool isMainThread() { return std::this_thread::get_id() == mainThreadId; }

void postToMain(std::function<void()> work) {
  // An idle source at default priority on the default context: FIFO among posts, and it wakes
  // a loop that is blocked in poll.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runPosted, new std::function<void()>(std::move(work)),
                        deletePosted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void runOnMain(std::function<void()> work) {
  if (isMainThread()) {
    work();
  } else {
    postToMain(std::move(work));
  }
}

void runMainLoop() {
  GMainLoop* loop = g_main_loop_new(g_main_context_default(), FALSE);
  GMainLoop* outer = activeLoop;
  activeLoop = loop;
  if (!quitRequested.exchange(false)) g_main_loop_run(loop);
  activeLoop = outer;
  g_main_loop_unref(loop);
}

void quitMainLoop() {
  postToMain([] {
    if (activeLoop != nullptr) {
      g_main_loop_quit(activeLoop);
    } else {
      quitRequested = true;
    }
  });
}

void pumpMainLoop(std::chrono::milliseconds maxWait) {
  GMainContext* context = g_main_context_default();
  if (maxWait.count() <= 0) {
    g_main_context_iteration(context, FALSE);
    return;
  }
  // A one-shot timer bounds the blocking iteration when nothing else becomes due.
  bool fired = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(maxWait.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  g_main_context_iteration(context, TRUE);
  if (!fired) g_source_remove(timer);
}

bool pumpMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return done();
    pumpMainLoop(std::min(left, std::chrono::milliseconds(50)));
  }
  return true;
}

}  // namespace platform
