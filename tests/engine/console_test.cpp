/*
 * Tests the console installed in a script world. Every level prints only its first argument,
 * converted with the script's own string conversion and followed by a newline, to standard output.
 * A conversion that throws prints nothing and goes to the world's exception handler. Output is
 * captured and compared byte for byte.
 */
#include "script_world_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class ConsoleTest : public ScriptWorldTest {
 protected:
  // Captures standard output around one evaluation and returns what it printed.
  std::string printed(const std::string& code) {
    CaptureStdout();
    eval(code);
    return GetCapturedStdout();
  }
};

TEST_F(ConsoleTest, PrintsTheScriptTextOfItsFirstArgument) {
  const struct {
    const char* code;
    const char* output;
  } cases[] = {
      {"console.log('hi')", "hi\n"},
      {"console.log(42.5)", "42.5\n"},
      {"console.log()", "undefined\n"},
      {"console.log(null)", "null\n"},
      {"console.log({a: 1})", "[object Object]\n"},
      {"console.log([1, 'b', [2]])", "1,b,2\n"},
      {"console.log(new Error('bad'))", "Error: bad\n"},
      {"console.log(true)", "true\n"},
      {"console.log('first', 'second')", "first\n"},
      {"console.log('caf\\u00e9 \\ud83d\\ude00')", "caf\xC3\xA9 \xF0\x9F\x98\x80\n"},
  };
  // The last case checks that text is written as UTF-8: the surrogate pair becomes one four-byte
  // character.
  for (const auto& c : cases) EXPECT_EQ(printed(c.code), c.output) << c.code;
  // An embedded NUL is printed rather than ending the text, so the expected string is built with
  // its length of 4.
  EXPECT_EQ(printed("console.log('a\\u0000b')"), std::string("a\0b\n", 4));
}

TEST_F(ConsoleTest, EveryLevelPrintsExactlyWhatLogPrints) {
  const std::string value = "({toString() { return 'same' }})";
  const std::string logged = printed("console.log(" + value + ")");
  EXPECT_EQ(logged, "same\n");
  for (const char* level : {"info", "warn", "error"}) {
    EXPECT_EQ(printed(std::string("console.") + level + "(" + value + ")"), logged) << level;
  }
}

TEST_F(ConsoleTest, AThrowingConversionGoesToTheHandlerAndPrintsNothing) {
  EXPECT_EQ(printed("console.log({toString() { throw new Error('nope') }})"), "");
  // Exactly one exception is reported, and the failed line leaves no partial output behind.
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0], "Error: nope");
}

TEST_F(ConsoleTest, EachWorldHasItsOwnConsole) {
  JSGlobalContextRef other = newScriptContext();
  // A second world gets its own console object, so a property set there does not appear in this
  // world's console.
  console.install(other);
  evaluateScript(other, "console.marker = 'other world'");
  EXPECT_EQ(evalText("typeof console.marker"), "undefined");
  EXPECT_EQ(evalText("typeof console.log"), "function");
  JSGlobalContextRelease(other);
}

}  // namespace
}  // namespace vantrel::testing
