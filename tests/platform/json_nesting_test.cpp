// The one measure of JSON nesting, shared by the glTF check and the text scripts hand over:
// brackets count outside strings only, and closers with nothing open never buy depth.
#include "platform/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::jsonNestingWithin;

TEST(JsonNesting, BracketsCountOutsideStringsOnly) {
  EXPECT_TRUE(jsonNestingWithin(R"({"a":[[1]]})", 3));
  EXPECT_FALSE(jsonNestingWithin(R"({"a":[[1]]})", 2));
  EXPECT_FALSE(jsonNestingWithin(R"([{}, [[{}]]])", 3));
  EXPECT_TRUE(jsonNestingWithin(R"({"[[[[": "{{{{"})", 1));
  EXPECT_TRUE(jsonNestingWithin(R"({"a\"[[[[": 1})", 1)) << "an escaped quote does not end the string";
  EXPECT_TRUE(jsonNestingWithin(R"({"a\\": [1]})", 2)) << "an escaped backslash does not escape the quote";
  EXPECT_FALSE(jsonNestingWithin(R"({"a\\": [[1]]})", 2));
  EXPECT_TRUE(jsonNestingWithin("\"\\", 0)) << "a text ending inside an escape";
  EXPECT_TRUE(jsonNestingWithin("no brackets", 0));
}

TEST(JsonNesting, ClosersWithNothingOpenBuyNoDepth) {
  EXPECT_TRUE(jsonNestingWithin("]]]]{", 1));
  // Four stray closers in front, then nesting five deep: five levels, whatever came before.
  EXPECT_FALSE(jsonNestingWithin("]]]][[[[[1]]]]]", 4));
  EXPECT_FALSE(jsonNestingWithin(std::string(300, '}') + std::string(300, '[') + std::string(300, ']'), 256));
}

}  // namespace
