// Buffer ids and the byte-store readers as scripts reach them.

#include "utils_world.h"

namespace vantrel::testing {
namespace {

using ByteStore = UtilsWorld;

// Ids rise by one per stored buffer and are never reused after a removal; second stays readable
// across the world swap.
TEST_F(ByteStore, IdsKeepCountingAcrossRemovalsAndWorldSwaps) {
  const int64_t first = store("a");
  const int64_t second = store("b");
  EXPECT_EQ(second, first + 1);
  eval("_creatorUtils.disposeFetch(" + std::to_string(first) + ");");
  engine->run("var boot = 1;");
  eval(openProjectCall("var project = 1;"));
  pump();
  const int64_t later = store("c");
  EXPECT_GT(later, second + 1);  // the swap's code buffer took one too
  EXPECT_EQ(text("_creatorUtils.fetchToText(" + std::to_string(second) + ")"), "b");
  // putBuffer takes the next id after later, so nothing else took one meanwhile.
  EXPECT_EQ(Buffers::putBuffer({}), later + 1);
}

// Disposing a removed, huge, negative, NaN, missing, string or fractional id prints nothing, and
// the stored buffer is gone afterwards.
TEST_F(ByteStore, DisposingTwiceOrAnUnknownIdSaysNothing) {
  const std::string id = std::to_string(store("x"));
  const std::string printed = printedBy([&] {
    eval("_creatorUtils.disposeFetch(" + id + "); _creatorUtils.disposeFetch(" + id + ");"
         "_creatorUtils.disposeFetch(1e15); _creatorUtils.disposeFetch(-1); _creatorUtils.disposeFetch(NaN);"
         "_creatorUtils.disposeFetch(); _creatorUtils.disposeFetch('zz'); _creatorUtils.disposeFetch(0.5);");
  });
  EXPECT_EQ(printed, "");
  EXPECT_FALSE(Buffers::get(std::stoll(id)));
}

// Each reader given a removed or invalid id prints one line naming itself and the id, then falls
// back: empty text, null JSON, an empty slice or undefined from shareMedia.
TEST_F(ByteStore, ReadersOfStaleIdsPrintTheirLineAndFallBack) {
  const int64_t gone = store("{}");
  Buffers::remove(gone);
  const std::string g = std::to_string(gone);
  struct Case {
    std::string code;
    std::string result;
    std::string line;
  };
  const Case cases[] = {
      {"_creatorUtils.fetchToText(" + g + ")", "", "[Buffers] fetchToText: stale id " + g + "\n"},
      {"String(_creatorUtils.fetchToJson(" + g + "))", "null", "[Buffers] fetchToJson: stale id " + g + "\n"},
      {"_creatorUtils.fetchSlice(" + g + ", 0, 1)", "", "[Buffers] fetchSlice: stale id " + g + "\n"},
      {"_creatorUtils.fetchToText(-7)", "", "[Buffers] fetchToText: stale id -7\n"},
      {"_creatorUtils.fetchToText(NaN)", "", "[Buffers] fetchToText: stale id -1\n"},
      {"_creatorUtils.fetchToText(1.5)", "", "[Buffers] fetchToText: stale id -1\n"},
      {"_creatorUtils.fetchToText(1e300)", "", "[Buffers] fetchToText: stale id -1\n"},
      {"_creatorUtils.shareMedia(" + g + ", 'n')", "undefined", "[Buffers] shareMedia: stale id " + g + "\n"},
  };
  for (const Case& c : cases) {
    std::string result;
    const std::string printed = printedBy([&] { result = text(c.code); });
    EXPECT_EQ(result, c.result) << c.code;
    EXPECT_EQ(printed, c.line) << c.code;
  }
}

// Invalid UTF-8 reads as an empty string; fetchSlice clamps -5 to 0 and 100 to 5 for "hello",
// gives empty text when start exceeds end, reads NaN as 0 and 1e300 as the end, and turns 2.9 into
// 2.
TEST_F(ByteStore, ReadersTurnBytesIntoScriptValues) {
  const std::string empty = std::to_string(store(""));
  const std::string hello = std::to_string(store("hello"));
  const std::string accent = std::to_string(store("\xc3\xa9"));
  const std::string invalid = std::to_string(store("\xff\xfe"));
  const std::string array = std::to_string(store("[1, 2]"));
  const std::string object = std::to_string(store("{\"a\": {\"b\": null}, \"c\": \"d\"}"));
  const std::string number = std::to_string(store("42"));
  const std::string unfinished = std::to_string(store("{\"a\": "));
  struct Case {
    std::string code;
    std::string result;
  };
  const Case cases[] = {
      {"JSON.stringify(_creatorUtils.fetchToText(" + empty + "))", "\"\""},
      {"_creatorUtils.fetchToText(" + hello + ")", "hello"},
      {"JSON.stringify(_creatorUtils.fetchToText(" + invalid + "))", "\"\""},
      {"_creatorUtils.fetchSlice(" + hello + ", -5, 3)", "hel"},
      {"_creatorUtils.fetchSlice(" + hello + ", 3, 100)", "lo"},
      {"JSON.stringify(_creatorUtils.fetchSlice(" + hello + ", 4, 2))", "\"\""},
      {"_creatorUtils.fetchSlice(" + hello + ", NaN, 1e300)", "hello"},
      {"_creatorUtils.fetchSlice(" + hello + ", -1e300, 2.9)", "he"},
      {"_creatorUtils.fetchSlice(" + accent + ", 0, 1).charCodeAt(0)", "65533"},
      {"JSON.stringify(_creatorUtils.fetchToJson(" + array + "))", "[1,2]"},
      {"Array.isArray(_creatorUtils.fetchToJson(" + array + "))", "true"},
      {"JSON.stringify(_creatorUtils.fetchToJson(" + object + "))", "{\"a\":{\"b\":null},\"c\":\"d\"}"},
      {"String(_creatorUtils.fetchToJson(" + number + "))", "null"},
      {"String(_creatorUtils.fetchToJson(" + unfinished + "))", "null"},
      {"String(_creatorUtils.fetchToJson(" + empty + "))", "null"},
  };
  const std::string printed = printedBy([&] {
    for (const Case& c : cases) EXPECT_EQ(text(c.code), c.result) << c.code;
  });
  // None of these reads may print a stale-id line.
  EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace vantrel::testing
