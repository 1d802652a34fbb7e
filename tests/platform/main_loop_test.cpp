/*
 * Checks the main-thread helpers: the thread running the tests counts as the main thread, work
 * posted from another thread runs there in posting order, runOnMain runs at once when already on
 * the main thread, and a quit ends runMainLoop whether it comes from another thread or before the
 * loop starts. Pumping with nothing pending still returns once its wait is over.
 */
#include "platform/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(MainLoop, TheTestThreadIsTheMainThread) {
  EXPECT_TRUE(platform::isMainThread());
  bool elsewhere = true;
  std::thread([&elsewhere] { elsewhere = platform::isMainThread(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST(MainLoop, PostsFromOneThreadRunInOrderOnTheMainThread) {
  std::vector<int> order;
  std::atomic<bool> offMain{false};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      platform::postToMain([&, i] {
        if (!platform::isMainThread()) offMain = true;
        order.push_back(i);
      });
    }
  });
  worker.join();
  // The worker has finished posting; the closures run as this pump dispatches them, and a false
  // result after 5 seconds fails the test.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return order.size() == 100; }, 5s));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(offMain);
}

TEST(MainLoop, RunOnMainRunsAtOnceOnTheMainThread) {
  bool ran = false;
  platform::runOnMain([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(MainLoop, QuitFromAnotherThreadEndsRunMainLoop) {
  bool ranInLoop = false;
  platform::postToMain([&ranInLoop] { ranInLoop = true; });
  std::thread quitter([] {
    std::this_thread::sleep_for(20ms);
    platform::quitMainLoop();
  });
  platform::runMainLoop();
  quitter.join();
  EXPECT_TRUE(ranInLoop);
}

TEST(MainLoop, AQuitBeforeTheLoopRunsIsNotLost) {
  platform::quitMainLoop();
  platform::pumpMainLoop();  // the quit request is handled with no loop running
  // Were the request lost, the loop would run until this second quit.
  bool lost = false;
  const guint watchdog = g_timeout_add(5000, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    platform::quitMainLoop();
    return G_SOURCE_REMOVE;
  }, &lost);
  platform::runMainLoop();
  EXPECT_FALSE(lost) << "the loop ran until the watchdog quit it";
  // A watchdog that never fired is removed, so it cannot run later against this test's flag, which
  // is gone by then.
  if (!lost) g_source_remove(watchdog);
}

TEST(MainLoop, PumpingWithNothingToDoReturnsAfterTheWait) {
  platform::pumpMainLoop(10ms);
  EXPECT_FALSE(platform::pumpMainLoopUntil([] { return false; }, 30ms));
}

}  // namespace
