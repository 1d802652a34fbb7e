/*
 * Exercises CallbackRegistry::shared() against the script world that ScriptWorldTest provides.
 * install places a native function at a dotted path, creating or reusing the objects along it, and
 * the function's NativeResult crosses into the script as null, the same value, or plain JSON data.
 * set swaps the native code behind a path for every function already made for it, in any world,
 * because a call looks its path up when it runs. Native exceptions and unknown paths print a line
 * to standard output instead of throwing into the script.
 */
#include "engine/callback_registry.h"

#include "script_world_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class CallbackRegistryTest : public ScriptWorldTest {
 protected:
  // Each test installs under paths that no other test uses, since the registry is reached through
  // shared(), the same one a running callback reaches in ACallbackMayReplaceItselfWhileRunning.
  CallbackRegistry& registry = CallbackRegistry::shared();
};

TEST_F(CallbackRegistryTest, ThreeSegmentPathCreatesNestedPlainObjects) {
  ASSERT_TRUE(registry.install(world, "testHost.deep.answer", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json(42));
  }));
  EXPECT_EQ(evalText("typeof testHost + ',' + typeof testHost.deep + ',' + typeof testHost.deep.answer"),
            "object,object,function");
  // The created objects inherit from Object.prototype, as an object literal would.
  EXPECT_EQ(evalText("Object.getPrototypeOf(testHost.deep) === Object.prototype"), "true");
  EXPECT_EQ(evalText("testHost.deep.answer()"), "42");
}

TEST_F(CallbackRegistryTest, ExistingObjectsOnThePathAreUsedAsTheyAre) {
  eval("var bridge = {kept: 1}");
  ASSERT_TRUE(registry.install(world, "bridge.extra", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult();
  }));
  // An existing object keeps its own properties; only the missing last segment is added to it.
  EXPECT_EQ(evalText("bridge.kept + ':' + typeof bridge.extra"), "1:function");
}

TEST_F(CallbackRegistryTest, EmptySegmentsAreDroppedAndAPathWithoutAnyIsRefused) {
  // Leading, doubled and trailing dots give empty segments that are dropped, leaving dots.path.
  ASSERT_TRUE(registry.install(world, ".dots..path.", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json("ok"));
  }));
  EXPECT_EQ(evalText("dots.path()"), "ok");
  CaptureStdout();
  // With every segment empty, nothing names a function: install returns false and prints a line
  // saying so.
  EXPECT_FALSE(registry.install(world, "", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult(); }));
  EXPECT_FALSE(registry.install(world, "...", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult(); }));
  EXPECT_NE(GetCapturedStdout().find("names no function"), std::string::npos);
}

TEST_F(CallbackRegistryTest, ResultsCrossAsSpecified) {
  registry.install(world, "results.nothing", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult(); });
  registry.install(world, "results.same", [](JSContextRef, std::span<const JSValueRef> args) {
    // The ternary's type is JSValueRef, so with no arguments a null value reference is returned,
    // which reaches the script as undefined, unlike the empty NativeResult, which gives null.
    return NativeResult(args.empty() ? nullptr : args[0]);
  });
  registry.install(world, "results.plain", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json{{"list", {1, 2.5, "three"}}, {"flag", true}, {"none", nullptr}});
  });
  EXPECT_EQ(evalText("results.nothing() === null"), "true");
  EXPECT_EQ(evalText("var o = {}; results.same(o) === o"), "true");
  // nlohmann::json keeps object keys sorted, so flag comes before list whatever order they were
  // given in.
  EXPECT_EQ(evalText("JSON.stringify(results.plain())"), R"({"flag":true,"list":[1,2.5,"three"],"none":null})");
  EXPECT_EQ(evalText("results.same() === undefined"), "true");
}

TEST_F(CallbackRegistryTest, ArgumentsArriveInOrderWithoutThis) {
  std::vector<std::string> seen;
  registry.install(world, "args.record", [&seen](JSContextRef context, std::span<const JSValueRef> args) {
    // Each value is turned into text on the spot, so undefined arrives as the text "undefined".
    for (JSValueRef value : args) seen.push_back(toText(context, value));
    return NativeResult();
  });
  // The {} passed as this is not among the arguments: exactly three arrive.
  eval("args.record.call({}, 'a', 2, undefined)");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "2", "undefined"}));
}

TEST_F(CallbackRegistryTest, ReRegistrationReachesEveryWorldsExistingFunction) {
  // A second world, released at the test's end, installs the same path.
  JSGlobalContextRef other = newScriptContext();
  registry.install(world, "swap.version", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json("first"));
  });
  registry.install(other, "swap.version", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json("first"));
  });
  // kept holds the function made before set, so getting "second" from it shows the path is looked
  // up on each call.
  eval("var kept = swap.version");
  registry.set("swap.version", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult(nlohmann::json("second"));
  });
  EXPECT_EQ(evalText("kept()"), "second");
  EXPECT_EQ(toText(other, evaluateScript(other, "swap.version()")), "second");
  JSGlobalContextRelease(other);
}

TEST_F(CallbackRegistryTest, UnknownPathPrintsALineAndReturnsUndefined) {
  // makeFunction builds a function for a path that has no callback behind it.
  setProperty(world, global(), "orphan", registry.makeFunction(world, "never.registered"));
  CaptureStdout();
  EXPECT_EQ(evalText("orphan() === undefined"), "true");
  EXPECT_EQ(GetCapturedStdout(), "Callback never.registered not found\n");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(CallbackRegistryTest, NativeFailuresNeverThrowIntoTheScript) {
  registry.install(world, "fails.always", [](JSContextRef, std::span<const JSValueRef>) -> NativeResult {
    throw std::runtime_error("disk on fire");
  });
  CaptureStdout();
  // The script's catch never runs: the call returns undefined and the message goes to standard
  // output.
  EXPECT_EQ(evalText("var r; try { r = fails.always() } catch (e) { r = 'caught' } String(r)"), "undefined");
  EXPECT_NE(GetCapturedStdout().find("disk on fire"), std::string::npos);
}

TEST_F(CallbackRegistryTest, ACallbackMayReplaceItselfWhileRunning) {
  registry.install(world, "self.replace", [](JSContextRef, std::span<const JSValueRef>) {
    CallbackRegistry::shared().set("self.replace", [](JSContextRef, std::span<const JSValueRef>) {
      return NativeResult(nlohmann::json("new"));
    });
    return NativeResult(nlohmann::json("old"));
  });
  // The replacement takes effect from the next call; the running call still returns its own
  // result, and + evaluates its calls left to right.
  EXPECT_EQ(evalText("self.replace() + ',' + self.replace()"), "old,new");
}

}  // namespace
}  // namespace vantrel::testing
