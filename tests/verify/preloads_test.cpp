// The preload names of a test bundle: the first "// preload:" line only, split at ";", pieces
// trimmed of spaces and tabs, empty pieces dropped; and their JSON quoting for the script.
#include "preloads.h"

#include <gtest/gtest.h>

namespace {

TEST(Preloads, NamesFromTheFirstPreloadLine) {
  struct Case {
    const char* source;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {}},
      {"var x = 1;\n", {}},
      {"// preload: uberarchive\n", {"uberarchive"}},
      {"\n\n  code(); // preload: a;b ; \tc\t;;\n// preload: d\n", {"a", "b", "c"}},
      {"// preload:  ; x", {"", "x"}},
      {"// preload:", {}},
      {"// preload: a // preload: b", {"a // preload: b"}},
      {"//preload: a\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePreloads(c.source), c.names) << c.source;
}

TEST(Preloads, NamesAreJsonStringsInTheScript) {
  EXPECT_EQ(preloadList({}), "");
  EXPECT_EQ(preloadList({"a", "b"}), R"("a","b")");
  EXPECT_EQ(preloadList({"x\"]);evil(\"", "back\\slash", "line\nfeed"}),
            R"("x\"]);evil(\"","back\\slash","line\nfeed")");
}

}  // namespace
