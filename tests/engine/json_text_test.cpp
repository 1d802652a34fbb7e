// JSON text taken from scripts: parsed only when its arrays and objects nest no deeper than the
// bound; brackets inside strings do not count.

#include "engine/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Builds depth opening brackets followed by as many closing ones, so depth 2 gives "[[]]", nested
// exactly two levels.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ScriptJsonText, NestingUpToTheBoundParses) {
  const ScriptJson atBound = parseScriptJson(nestedArrays(kMaxScriptJsonDepth));
  EXPECT_FALSE(atBound.tooDeep);
  EXPECT_TRUE(atBound.value);
  // Past the bound, tooDeep is set and there is no value, from one level over up to ten thousand.
  for (const int depth : {kMaxScriptJsonDepth + 1, 5000, 10000}) {
    const ScriptJson deep = parseScriptJson(nestedArrays(depth));
    EXPECT_TRUE(deep.tooDeep) << depth;
    EXPECT_FALSE(deep.value) << depth;
  }
}

TEST(ScriptJsonText, BracketsInStringsAndEscapesDoNotCount) {
  // One string holds a thousand brackets and an escaped quote followed by more brackets; if the
  // escape ended that string, the brackets after it would count.
  const std::string inString = "[\"" + nestedArrays(1000) + "\\\"[[[\", {\"a\": \"{{{{\"}]";
  const ScriptJson text = parseScriptJson(inString);
  EXPECT_FALSE(text.tooDeep);
  ASSERT_TRUE(text.value);
  EXPECT_EQ((*text.value)[1]["a"], "{{{{");
  // An object holding an array holding an array is three levels; sibling arrays at the second
  // level stay within two.
  EXPECT_FALSE(jsonNestingWithin("{\"a\": [[1]]}", 2));
  EXPECT_TRUE(jsonNestingWithin("{\"a\": [1], \"b\": [2]}", 2));
}

TEST(ScriptJsonText, EmptyOrBrokenTextHasNoValue) {
  // Broken or empty text gives no value and no depth flag, so a parse failure is told apart from
  // text that is too deep.
  for (const char* text : {"", "[1,", "nope"}) {
    const ScriptJson parsed = parseScriptJson(text);
    EXPECT_FALSE(parsed.value) << text;
    EXPECT_FALSE(parsed.tooDeep) << text;
  }
  EXPECT_EQ(parseScriptJson("\"hi\"").value, nlohmann::json("hi"));
}

}  // namespace
}  // namespace vantrel
