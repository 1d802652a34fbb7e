/*
 * Tests the helpers used to call into a script world. call_list calls each function of an
 * array-like with the same arguments, and getIfNotEmpty and toFloats read script arrays.
 * call_reject passes an Error built in the world, and callValue sends uncaught exceptions to the
 * world's handler. ProtectedValue keeps a value alive through collection. Exceptions are checked
 * through the fixture's exceptions list.
 */
#include "engine/script_helpers.h"

#include "engine/protected_value.h"
#include "script_world_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using ScriptHelpersTest = ScriptWorldTest;

TEST_F(ScriptHelpersTest, CallListCallsEachFunctionInOrderWithTheSameArguments) {
  eval("var calls = []; var list = [0, 1, 2].map(i => (a, b) => calls.push(i + ':' + a + b))");
  JSValueRef args[] = {makeText(world, "x"), JSValueMakeNumber(world, 7)};
  call_list(world, eval("list"), args);
  // Each of the three functions receives "x" and 7, which concatenate to "x7".
  EXPECT_EQ(evalText("calls.join(' ')"), "0:x7 1:x7 2:x7");
}

TEST_F(ScriptHelpersTest, CallListCallsNothingForEmptyNegativeOrMissingLists) {
  eval("var called = 0; var f = () => called++");
  // Empty arrays, a negative or zero length, undefined and a number are all treated as empty
  // lists.
  for (const char* list : {"[]", "({length: -3, 0: f})", "({length: 0, 0: f})", "undefined", "42"}) {
    call_list(world, eval(std::string("(") + list + ")"), {});
  }
  EXPECT_EQ(evalText("called"), "0");
  // A non-array object with a positive length is still walked: the length is all it reads.
  call_list(world, eval("({length: 1, 0: f})"), {});
  EXPECT_EQ(evalText("called"), "1");
}

TEST_F(ScriptHelpersTest, CallListFollowsTheCallingConvention) {
  // Non-functions are skipped; undefined raises a TypeError to the world's handler.
  eval("var hits = 0; var mixed = [() => hits++, 5, undefined, () => hits++]");
  call_list(world, eval("mixed"), {});
  // Both arrow functions ran once, including the one after undefined, so the exception does not
  // stop the walk.
  EXPECT_EQ(evalText("hits"), "2");
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], "TypeError: undefined is not a function");
}

TEST_F(ScriptHelpersTest, GetIfNotEmpty) {
  // Only an array with at least one element is returned; an object with just a length, an empty
  // array and text all give nullptr.
  const struct {
    const char* value;
    bool present;
  } cases[] = {
      {"undefined", false}, {"null", false},        {"({length: 2})", false},
      {"[]", false},        {"[() => 1]", true},     {"'text'", false},
  };
  for (const auto& c : cases) {
    JSValueRef value = eval(std::string("(") + c.value + ")");
    JSObjectRef result = getIfNotEmpty(world, value);
    EXPECT_EQ(result != nullptr, c.present) << c.value;
    if (c.present) {
      // The returned object is the very value passed in.
      EXPECT_TRUE(JSValueIsStrictEqual(world, result, value));
    }
  }
  EXPECT_EQ(getIfNotEmpty(world, nullptr), nullptr);
}

TEST_F(ScriptHelpersTest, ToFloats) {
  EXPECT_EQ(toFloats(world, eval("[1, 2.5]")), (std::vector<float>{1.0f, 2.5f}));
  EXPECT_EQ(toFloats(world, eval("[]")), std::vector<float>{});
  // true counts as 1.0, while text, null or an object anywhere in the array makes the whole result
  // absent.
  EXPECT_EQ(toFloats(world, eval("[1, true]")), (std::vector<float>{1.0f, 1.0f}));
  for (const char* absent : {"[1, '2']", "[1, null]", "[1, {}]", "undefined", "3"}) {
    EXPECT_FALSE(toFloats(world, eval(std::string("(") + absent + ")")).has_value()) << absent;
  }
}

TEST_F(ScriptHelpersTest, CallRejectPassesAnErrorBuiltInTheWorld) {
  eval("var got; function reject(e) { got = e }");
  call_reject(world, eval("reject"), "it failed");
  EXPECT_EQ(evalText("got instanceof Error && got.message"), "it failed");
}

TEST_F(ScriptHelpersTest, CallRejectFallsBackToTheMessageWithoutAnErrorConstructor) {
  // Removing the global Error constructor makes call_reject pass the message text as a plain
  // string.
  eval("var got; function reject(e) { got = e }; Error = undefined");
  call_reject(world, eval("reject"), "plain");
  EXPECT_EQ(evalText("typeof got + ':' + got"), "string:plain");
}

TEST_F(ScriptHelpersTest, UncaughtExceptionsOfCallsReachTheWorldsHandler) {
  eval("function boom() { throw new RangeError('deep') }");
  callValue(world, eval("boom"), {});
  callValue(world, eval("null"), {});
  callValue(world, eval("12"), {});  // not a function: nothing happens
  // Only two entries: null raises a TypeError, while 12 adds nothing.
  EXPECT_EQ(exceptions, (std::vector<std::string>{"RangeError: deep", "TypeError: null is not a function"}));
}

TEST_F(ScriptHelpersTest, ProtectedValuesSurviveCollectionAndKnowTheirWorld) {
  ProtectedValue kept(world, eval("({payload: 'alive'})"));
  // Twenty thousand throwaway objects give the explicit collection below something to reclaim.
  eval("for (let i = 0; i < 20000; i++) ({garbage: [i]})");
  JSGarbageCollect(world);
  EXPECT_EQ(toText(world, getProperty(world, kept.object(), "payload")), "alive");
  EXPECT_TRUE(kept.isIn(world));

  JSGlobalContextRef other = newScriptContext();
  EXPECT_FALSE(kept.isIn(other));
  // The copy stays protected and tied to its world after the original is reset.
  ProtectedValue copy = kept;
  kept.reset();
  EXPECT_FALSE(kept);
  EXPECT_TRUE(copy.isIn(world));
  JSGlobalContextRelease(other);
}

}  // namespace
}  // namespace vantrel::testing
