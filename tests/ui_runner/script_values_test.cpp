// Script values handed to native plug-ins through the runner: optional callbacks and bounded
// nesting. Each script exits with its number of failed checks; the lines the runtime printed
// are checked here.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantrel::testing::RunnerScript;
using vantrel::testing::runCheckedScript;
using vantrel::testing::runScript;
using vantrel::testing::sharedChecksFile;

long countOf(const std::string& text, const std::string& line) {
  long count = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++count;
  return count;
}

TEST(ScriptValues, CallsWithoutTheirCallbacksGoOn) {
  const auto result = runCheckedScript(RUNNER_SCRIPTS_DIR, "optional_callbacks.js");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("JavaScript error"), std::string::npos) << result.output;
}

TEST(ScriptValues, DeepNestingIsRefusedWithALine) {
  const auto result = runCheckedScript(RUNNER_SCRIPTS_DIR, "deep_values.js");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(countOf(result.output, "Vantrel: callNativeView(ping) arguments nested deeper than 256 levels; refused\n"),
            5)
      << result.output;
  EXPECT_EQ(countOf(result.output,
                    "Vantrel: createNativeView(\"test.swatch\") parameters nested deeper than 256 levels; refused\n"),
            1)
      << result.output;
  EXPECT_EQ(countOf(result.output, "Vantrel: a native view's value nested deeper than 256 levels; refused\n"), 1)
      << result.output;
}

TEST(ScriptValues, ValuesJsonCannotHoldAreRefusedWithALine) {
  const auto result = runCheckedScript(RUNNER_SCRIPTS_DIR, "unconvertible_values.js");
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string arguments = "Vantrel: callNativeView(ping) arguments ";
  // A cycle, a cyclic list, a BigInt and the call without callbacks carry the engine's reason.
  EXPECT_EQ(countOf(result.output, arguments + "cannot be written as JSON (TypeError: "), 4) << result.output;
  EXPECT_EQ(countOf(result.output, arguments + "are not an array; refused\n"), 1) << result.output;
  EXPECT_EQ(countOf(result.output, arguments + "nested deeper than 256 levels; refused\n"), 1) << result.output;
  const std::string parameters = "Vantrel: createNativeView(\"test.swatch\") parameters ";
  EXPECT_EQ(countOf(result.output, parameters + "cannot be written as JSON (TypeError: "), 2) << result.output;
  EXPECT_EQ(countOf(result.output, parameters + "nested deeper than 256 levels; refused\n"), 1) << result.output;
  EXPECT_EQ(countOf(result.output, "Vantrel: a native view's value cannot be written as JSON (TypeError: "), 1)
      << result.output;
}

// callNativeView takes an array of arguments or nothing; an object, a text or a number is
// refused with a line and the error callback. A sparse array of 2^32 - 1 elements is answered at
// once: the nesting measure visits what a value holds, never its holes, and JSON text that long
// is refused before the engine would write it.
TEST(ScriptValues, NativeViewArgumentsAreAListOrNothing) {
  const auto result = runCheckedScript(RUNNER_SCRIPTS_DIR, "native_view_arguments.js");
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string arguments = "Vantrel: callNativeView(ping) arguments ";
  EXPECT_EQ(countOf(result.output, arguments + "are not an array; refused\n"), 3) << result.output;
  EXPECT_EQ(countOf(result.output,
                    arguments + "cannot be written as JSON (its arrays hold more elements than a text can); refused\n"),
            2)
      << result.output;
  EXPECT_EQ(countOf(result.output, arguments + "nested deeper than 256 levels; refused\n"), 1) << result.output;
  EXPECT_EQ(countOf(result.output, "Vantrel: createNativeView(\"test.swatch\") parameters cannot be written as JSON"),
            1)
      << result.output;
}

// Handing a value over costs what it holds: a sparse array of 5·10^7 elements holding three and
// objects shared along 2^22 and 2^44 paths are refused at once, an element getter or a Proxy
// that makes an array 2^32 - 1 long while it is read changes nothing of what was read, and a
// sparse array of 10^5 goes through. All of it well within the runner's timeout of a few
// seconds, which the runner exits by with status 124.
TEST(ScriptValues, HandingAValueOverCostsWhatItHoldsAndIsBounded) {
  RunnerScript script;
  script.name = "value_costs.js";
  script.parts = {sharedChecksFile(), std::string(RUNNER_SCRIPTS_DIR) + "/value_costs.js"};
  script.timeoutSeconds = 10;
  const auto result = runScript(script);
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string arguments = "Vantrel: callNativeView(ping) arguments ";
  EXPECT_EQ(countOf(result.output, arguments + "would be longer than 16 MiB as JSON text; refused\n"), 3)
      << result.output;
  EXPECT_EQ(countOf(result.output,
                    "Vantrel: createNativeView(\"test.swatch\") parameters would be longer than 16 MiB as JSON text; "
                    "refused\n"),
            1)
      << result.output;
}

}  // namespace
