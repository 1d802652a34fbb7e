/*
 * Tests ScriptClass, which exposes a native object to a script world. Registered methods become
 * read-only functions, registered properties are read-only getters that read the native object
 * live, and any other name stays an ordinary property. Greeter is the native side, and each test
 * wraps the fixture's instance as the global greeter. The tests cover argument conversion through
 * ScriptCall, native exceptions turned into undefined with a printed line, one wrapper per world
 * around one object, and wrappers that outlive their class.
 */
#include "engine/script_class.h"

#include "script_world_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrel::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A small native object with the shapes bridges have: text in and out, numbers, an index.
struct Greeter {
  std::string language = "en";
  // Collects each text that take receives, in call order.
  std::vector<std::string> received;
  // Stays empty until store is called, which lets stored() show how an absent result reaches the
  // script.
  std::optional<std::string> stored;
};

std::unique_ptr<ScriptClass<Greeter>> makeGreeterClass() {
  auto scriptClass = std::make_unique<ScriptClass<Greeter>>("Greeter");
  scriptClass
      ->method("take",
               [](Greeter& greeter, const ScriptCall& call) {
                 // A missing argument still converts, giving the text "undefined".
                 greeter.received.push_back(call.text(0));
                 return call.undefined();
               })
      .method("store",
              [](Greeter& greeter, const ScriptCall& call) {
                greeter.stored = call.text(0);
                return call.undefined();
              })
      .method("stored", [](Greeter& greeter, const ScriptCall& call) { return call.result(greeter.stored); })
      .method("sum", [](Greeter&, const ScriptCall& call) { return call.result(call.number(0) + call.number(1)); })
      .method("index",
              [](Greeter&, const ScriptCall& call) {
                // Only whole numbers from 0 up to but not including 10 give an index; any other
                // argument maps to -1 here.
                auto index = call.index(0, 10);
                return index ? call.result(static_cast<double>(*index)) : call.result(-1.0);
              })
      .method("fail", [](Greeter&, const ScriptCall&) -> JSValueRef { throw std::runtime_error("bad state"); })
      .property("language", [](Greeter& greeter, JSContextRef context) { return makeText(context, greeter.language); });
  return scriptClass;
}

class ScriptClassTest : public ScriptWorldTest {
 protected:
  void SetUp() override {
    ScriptWorldTest::SetUp();
    // The wrapper works on this fixture's greeter, which lets the tests read its fields directly
    // after script calls.
    setProperty(world, global(), "greeter", scriptClass->wrap(world, greeter));
  }
  Greeter greeter;
  std::unique_ptr<ScriptClass<Greeter>> scriptClass = makeGreeterClass();
};

TEST_F(ScriptClassTest, TextArgumentsUseTheScriptsStringConversion) {
  eval("greeter.take('hello'); greeter.take(); greeter.take(null); greeter.take(3.5); greeter.take({})");
  EXPECT_EQ(greeter.received, (std::vector<std::string>{"hello", "undefined", "null", "3.5", "[object Object]"}));
}

TEST_F(ScriptClassTest, AnAbsentTextResultIsUndefinedNotNull) {
  EXPECT_EQ(evalText("greeter.stored() === undefined"), "true");
  eval("greeter.store('kept')");
  EXPECT_EQ(evalText("greeter.stored()"), "kept");
}

TEST_F(ScriptClassTest, NumbersAndCheckedIndexes) {
  EXPECT_EQ(evalText("greeter.sum(2, 0.5)"), "2.5");
  // The missing second argument converts to NaN, and the sum follows it.
  EXPECT_EQ(evalText("greeter.sum(2)"), "NaN");
  // The text '3' converts to 3, 10 is at the upper bound, 1.5 is not whole, and NaN, Infinity,
  // 1e300 and undefined are refused, so each of those gives -1.
  EXPECT_EQ(evalText("[0, 9, '3', -1, 10, 1.5, NaN, Infinity, 1e300, undefined].map(greeter.index).join()"),
            "0,9,3,-1,-1,-1,-1,-1,-1,-1");
}

TEST_F(ScriptClassTest, PropertiesAreReadOnlyAndLive) {
  EXPECT_EQ(evalText("greeter.language"), "en");
  greeter.language = "fr";
  EXPECT_EQ(evalText("greeter.language"), "fr");
  eval("greeter.language = 'de'");
  // The assignment fails silently in sloppy code, and the getter still answers fr.
  EXPECT_EQ(evalText("greeter.language"), "fr");
  EXPECT_EQ(evalText("Object.keys(greeter).indexOf('language') >= 0"), "true");
  // Other names are ordinary properties: hosts hang their functions on bridges.
  eval("greeter.extra = 5");
  EXPECT_EQ(evalText("greeter.extra"), "5");
}

TEST_F(ScriptClassTest, MethodsAreRealFunctions) {
  EXPECT_EQ(evalText("typeof greeter.take"), "function");
  // The three calls give 3, 7 and 11, summing to 21; even with this set to null the sum works, so
  // a method reaches its native object without relying on this.
  EXPECT_EQ(evalText("greeter.sum.call(null, 1, 2) + greeter.sum.apply(null, [3, 4]) + greeter.sum.bind(null, 5)(6)"),
            "21");
  // Reading the method twice yields the same function object.
  EXPECT_EQ(evalText("greeter.take === greeter.take"), "true");
  eval("greeter.take = null");  // read-only
  EXPECT_EQ(evalText("typeof greeter.take"), "function");
}

TEST_F(ScriptClassTest, EachWorldGetsItsOwnWrapperAroundTheSameNativeObject) {
  JSGlobalContextRef other = newScriptContext();
  setProperty(other, globalObject(other), "greeter", scriptClass->wrap(other, greeter));
  eval("greeter.take('from first')");
  evaluateScript(other, "greeter.take('from second'); greeter.mark = 1");
  EXPECT_EQ(greeter.received, (std::vector<std::string>{"from first", "from second"}));
  // The property set in the other world stays on that world's wrapper.
  EXPECT_EQ(evalText("typeof greeter.mark"), "undefined");
  JSGlobalContextRelease(other);
}

TEST_F(ScriptClassTest, NativeFailuresReturnUndefinedWithALine) {
  CaptureStdout();
  // The native exception is caught: the call returns undefined, a line naming the class and method
  // is printed, and no script exception is raised.
  EXPECT_EQ(evalText("String(greeter.fail())"), "undefined");
  EXPECT_NE(GetCapturedStdout().find("Greeter.fail failed: bad state"), std::string::npos);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ScriptClassTest, WrappersOutlivingTheirClassAnswerUndefined) {
  eval("var keptMethod = greeter.take");
  // The class goes away while the script still holds a wrapper and a method; both then answer
  // undefined and never reach the native greeter.
  scriptClass.reset();
  EXPECT_EQ(evalText("String(keptMethod('late')) + ',' + String(greeter.language)"), "undefined,undefined");
  EXPECT_TRUE(greeter.received.empty());
}

}  // namespace
}  // namespace vantrel::testing
