// Deterministic mutation fuzzing of the parser and renderer. The run is short by default;
// VECTORINE_FUZZ_ITERATIONS asks for a longer one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "svg_fuzz_target.h"

namespace vectorine {
namespace {

// Each seed is a small, valid picture. Each one exercises a different part of the parser: path
// arcs, style classes with transforms, linked gradients, viewBox with preserveAspectRatio and
// point lists, and every path command letter. The list is built once on first call and shared by
// both tests.
const std::vector<std::string>& seeds() {
  static const std::vector<std::string> list = {
      "<svg width='24' height='24' viewBox='0 0 24 24'><path d='M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4l4 8h-8z' fill='#333'/></svg>",
      "<svg width='10' height='10'><style>.a{fill:red;stroke:blue;stroke-dasharray:1 2}.b,.c{opacity:.5}</style>"
      "<g class='b' transform='rotate(30 5 5)'><rect class='a c' x='1' y='1' width='8' height='8' rx='2'/></g></svg>",
      "<svg width='50' height='50'><defs><linearGradient id='g' x2='0' y2='1' spreadMethod='reflect'><stop offset='.2' stop-color='#f00'/>"
      "<stop offset='.8' stop-color='rgba(0,0,255,.5)'/></linearGradient><radialGradient id='r' href='#g' fx='.9' r='.3'/></defs>"
      "<circle cx='25' cy='25' r='20' fill='url(#r)' stroke='url(#g) red'/><ellipse cx='10' cy='10' rx='5' ry='3' fill='url(#g)'/></svg>",
      "<svg viewBox='-5 -5 10 10' preserveAspectRatio='xMaxYMin slice'><polyline points='0,0 1,2 3,1 4,4' stroke='black' fill='none'/>"
      "<polygon points='1 1 2 2 3 1' fill-rule='evenodd'/><line x1='0' y1='0' x2='5' y2='5' stroke-width='2%'/></svg>",
      "<svg width='8' height='8'><path d='M0 0C1 1 2 2 3 3S5 5 6 6Q7 7 8 8T9 9A2 3 45 1 0 4 4H1V2h1v1z'/></svg>",
  };
  return list;
}

// These are fragments that mutate() splices in at random positions. They include unbalanced
// markup, quotes, entity and CDATA syntax, out-of-range numbers and attributes, raw high bytes,
// and an embedded NUL character. A NUL built with std::string(1, '\0') keeps its length of 1,
// whereas a "\0" literal would become an empty string.
const std::vector<std::string>& tokens() {
  static const std::vector<std::string> list = {
      "<g>", "</g>", "<g transform='scale(", "<path d='M", " A1 1 0 1 1 ", "1e9", "-", ".", "NaN",
      "url(#g)", "<style>.a{fill:", "}", " class='a b'", " href='#r'", "<linearGradient id='g'>",
      "<stop offset='", "rotate(", "'", "\"", "<", ">", "/>", "&amp;", "<![CDATA[", "]]>",
      " viewBox='0 0 0 0'", " width='-1'", " stroke-dasharray='0,0'", " opacity='2'", "%", "z",
      "<!DOCTYPE svg [<!ENTITY e 'x'>]>", "&e;", "\xff\xfe", std::string(1, '\0')};
  return list;
}

std::string mutate(std::string input, std::mt19937& rng) {
  // pick(n) draws uniformly from 0 to n-1 and returns 0 when n is 0. This lets the mutation steps
  // below be applied safely to an input that has been erased or truncated down to nothing.
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // Each mutation applies 1 to 4 edits, one after another. Each later edit works on the result of
  // the earlier ones.
  const int count = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < count; ++i) {
    // The position can equal size(), so an insert or truncation may happen at the very end of the
    // string.
    const std::size_t pos = pick(input.size() + 1);
    switch (pick(6)) {
      case 0:
        if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
        break;
      case 1: input.insert(pos, tokens()[pick(tokens().size())]); break;
      case 2: input.erase(pos, pick(16)); break;
      case 3: {
        const std::size_t len = pick(32);
        // This copies a slice of the input to a second random spot. If the slice would run past
        // the end, the copy is skipped and this edit changes nothing.
        if (pos + len <= input.size()) input.insert(pick(input.size() + 1), input.substr(pos, len));
        break;
      }
      case 4: input.resize(pos); break;
      // Case 5 inserts a decimal integer from -1000 to 999. For example, pick(2000) returning 0
      // inserts "-1000", and returning 1999 inserts "999".
      default: input.insert(pos, std::to_string(static_cast<int>(pick(2000)) - 1000)); break;
    }
  }
  return input;
}

TEST(RandomInput, MutatedDocumentsNeverBreakTheKit) {
  int iterations = 3000;
  // The value is read with atoi. A non-numeric, zero or negative value therefore runs no
  // iterations.
  if (const char* env = std::getenv("VECTORINE_FUZZ_ITERATIONS")) iterations = std::atoi(env);
  // A fixed seed makes every run produce the same sequence of inputs. A failure can then be
  // reproduced from the reported input number.
  std::mt19937 rng(20261212);
  for (int i = 0; i < iterations; ++i) {
    // The iterations cycle through the seeds in turn. With five seeds, iteration 7 mutates seed 2.
    const std::string& seed = seeds()[static_cast<std::size_t>(i) % seeds().size()];
    const std::string input = mutate(seed, rng);
    const std::string problem = fuzzing::exerciseSVGInput(
        reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // exerciseSVGInput reports success as an empty string. Otherwise it returns a description,
    // which is printed together with the exact mutated input.
    ASSERT_TRUE(problem.empty()) << problem << "\ninput #" << i << ": " << input;
  }
}

// The seeds must themselves parse, yield at least one shape and pass checkRecords. Otherwise,
// failures found by mutation could come from a seed that was already broken.
TEST(RandomInput, SeedsAreSoundPictures) {
  for (const std::string& seed : seeds()) {
    auto result = SVGParser::parse(seed);
    ASSERT_TRUE(result) << seed;
    EXPECT_FALSE(result.svg->shapes.empty()) << seed;
    EXPECT_EQ(fuzzing::checkRecords(*result.svg), "") << seed;
  }
}

}  // namespace
}  // namespace vectorine
