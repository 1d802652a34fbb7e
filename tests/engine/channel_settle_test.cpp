/*
 * Tests that a ChannelSettle delivers one outcome to a script's success or error callback. Resolve
 * hands its value over as compact JSON text, and reject hands over a plain message. Only the first
 * settle counts. Settles made on a worker thread are queued and run on the main thread. The
 * fixture's ok callback marks any call made off the main thread, and each test reads the script's
 * log back to check what arrived.
 */
#include "engine/channel_settle.h"

#include "engine/callback_registry.h"
#include "engine/main_thread.h"
#include "platform/main_loop.h"
#include "script_world_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantrel::testing {
namespace {

class ChannelSettleTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // Script callbacks record what they get and on which thread they ran.
    CallbackRegistry::shared().install(world, "probe.onMain", [](JSContextRef context, std::span<const JSValueRef>) {
      return NativeResult(JSValueMakeBoolean(context, platform::isMainThread()));
    });
    eval("var log = [];"
         "function ok() { log.push('ok(' + [...arguments].map(a => typeof a + ' ' + a).join() + ')' +"
         "  (probe.onMain() ? '' : ' off-main')) }"
         "function err() { log.push('err(' + [...arguments].map(a => typeof a + ' ' + a).join() + ')') }");
    // The callbacks are looked up only after the script above has defined them, so eval returns
    // the two function values.
    channel = ChannelSettle::make(world, eval("ok"), eval("err"));
  }

  void drain() {
    // A fixed number of pumps, with no condition to wait on, so queued work in these tests has to
    // run within ten iterations.
    for (int i = 0; i < 10; ++i) platform::pumpMainLoop();
  }

  std::string log() { return evalText("log.join(' | ')"); }

  std::shared_ptr<ChannelSettle> channel;
};

TEST_F(ChannelSettleTest, ResolveSendsCompactJson) {
  // Every value arrives as a string: the number 1 becomes the text 1 and null becomes the text
  // null, so the callback gets JSON text written without spaces, not a script value.
  const struct {
    nlohmann::json value;
    const char* seen;
  } cases[] = {
      {"hi", "ok(string \"hi\")"},
      {1, "ok(string 1)"},
      {nullptr, "ok(string null)"},
      {nlohmann::json{{"a", {1, 2}}}, "ok(string {\"a\":[1,2]})"},
  };
  for (const auto& c : cases) {
    eval("log = []");
    // A fresh channel per case, because a channel that has settled ignores later settles.
    channel = ChannelSettle::make(world, eval("ok"), eval("err"));
    channel->resolve(c.value);
    EXPECT_EQ(log(), c.seen);
  }
}

TEST_F(ChannelSettleTest, ResolveWithoutAWritableValueCallsWithNoArgument) {
  channel->resolve();
  EXPECT_EQ(log(), "ok()");
  // NaN, an array holding infinity and invalid UTF-8 have no JSON text, so resolve calls ok with
  // no argument instead.
  for (const nlohmann::json& unwritable : {nlohmann::json(std::nan("")), nlohmann::json{1.0, INFINITY},
                                           nlohmann::json(std::string("\xFF\xFE bad utf-8"))}) {
    eval("log = []");
    channel = ChannelSettle::make(world, eval("ok"), eval("err"));
    channel->resolve(unwritable);
    // The replace handler keeps the failure message itself from throwing on the invalid UTF-8
    // case.
    EXPECT_EQ(log(), "ok()") << unwritable.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

TEST_F(ChannelSettleTest, RejectSendsThePlainMessage) {
  channel->reject("no such thing");
  EXPECT_EQ(log(), "err(string no such thing)");
}

TEST_F(ChannelSettleTest, CallbacksThatAreNoFunctionsAreLeftOut) {
  for (const char* absent : {"undefined", "null", "5", "'text'", "({})", "[]"}) {
    SCOPED_TRACE(absent);
    for (const bool resolve : {true, false}) {
      channel = ChannelSettle::make(world, eval(absent), eval(absent));
      resolve ? channel->resolve(1) : channel->reject("no");
      // Callbacks that are not functions are skipped, yet the channel still counts as settled.
      EXPECT_TRUE(channel->settled());
    }
  }
  // Without a success callback, resolve calls nothing; only the second channel's reject reaches
  // err.
  channel = ChannelSettle::make(world, nullptr, eval("err"));
  channel->resolve(1);
  channel = ChannelSettle::make(world, nullptr, eval("err"));
  channel->reject("only the error side");
  EXPECT_EQ(log(), "err(string only the error side)");
  // The message is streamed only when the check fails, so front() is read only when the list is
  // not empty.
  EXPECT_TRUE(exceptions.empty()) << exceptions.front();
}

TEST_F(ChannelSettleTest, OnlyTheFirstSettleCounts) {
  channel->resolve(1);
  channel->reject("late");
  channel->resolve(2);
  EXPECT_EQ(log(), "ok(string 1)");
  EXPECT_TRUE(channel->settled());
}

TEST_F(ChannelSettleTest, SettlingFromAnotherThreadRunsOnTheMainThread) {
  std::thread worker([channel = channel] { channel->resolve("from worker"); });
  worker.join();
  // The worker's resolve was queued to the main loop and has not run yet.
  EXPECT_EQ(log(), "");  // queued, not yet run
  drain();
  EXPECT_EQ(log(), "ok(string \"from worker\")");
}

TEST_F(ChannelSettleTest, TheFirstSettleToReachTheMainThreadWins) {
  std::thread worker([channel = channel] { channel->resolve("queued"); });
  worker.join();
  // This reject runs at once and settles the channel, so the queued resolve finds it already
  // settled when drained.
  channel->reject("direct");  // on the main thread, before the queued resolve runs
  drain();
  EXPECT_EQ(log(), "err(string direct)");
}

TEST_F(ChannelSettleTest, AChannelDroppedOnAWorkerReleasesItsCallbacksOnTheMainThread) {
  // The worker holds the only reference, so the channel is released there; draining and collecting
  // afterwards must call neither callback.
  std::thread worker([channel = std::move(channel)]() mutable { channel.reset(); });
  worker.join();
  drain();
  JSGarbageCollect(world);
  EXPECT_EQ(log(), "");
}

TEST(OnMainThread, RunsNowOnTheMainThreadAndInOrderFromOthers) {
  std::vector<int> order;
  // Called on the main thread, the task runs before onMainThread returns.
  onMainThread([&order] { order.push_back(0); });
  EXPECT_EQ(order, std::vector<int>{0});
  std::thread worker([&order] {
    // From a worker each task is queued, and the three run in the order they were queued.
    for (int i = 1; i <= 3; ++i) onMainThread([&order, i] { order.push_back(i); });
  });
  worker.join();
  EXPECT_EQ(order.size(), 1u);
  // Waits at most five seconds for the queued tasks to run.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&order] { return order.size() == 4; }, std::chrono::seconds(5)));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace vantrel::testing
