#include "ui/nodes/image_work.h"

#include <glib.h>

namespace vantrel {

namespace {

constexpr int kWorkers = 4;

void runOne(gpointer data, gpointer) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  delete work;
}

GThreadPool* pool() {
  // Made once and kept for the process: queued work may still run while it ends.
  static GThreadPool* shared = g_thread_pool_new(runOne, nullptr, kWorkers, FALSE, nullptr);
  return shared;
}

}  // namespace

void runImageWork(std::function<void()> work) {
  if (!work) return;
  g_thread_pool_push(pool(), new std::function<void()>(std::move(work)), nullptr);
}

}  // namespace vantrel
