// Gradient texts: directions, angles, stops and their positions, radial prefixes, lists,
// the cache, the error texts, and the way to the host's gradients callback.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "gradient_cache.h"
#include "gradient_parser.h"
#include "core_state.h"

using fakehost::Kind;

namespace {

// Returns positions only for a text that parses to exactly one gradient; a refused text and a list
// both come back empty, so an expected {} in a case covers any refusal.
std::vector<float> positionsOf(const char* text) {
  uint32_t count = 0;
  const CUIGradient* g = cuicore::getOrParseGradients(text, &count);
  if (!g || count != 1) return {};
  std::vector<float> out;
  for (uint32_t i = 0; i < g->stopCount; ++i) out.push_back(g->stops[i].position);
  return out;
}

// nullopt means the text must be refused. With no direction the angle is 180; corner words give
// the same angle in either order ("to left top" and "to top left" are both 315); degrees wrap into
// 0 to 360, so -90 becomes 270 and 450 becomes 90; turn units, unitless numbers, a bare "to",
// opposite or repeated sides and unknown words are refused.
TEST(GradientTest, LinearAngles) {
  const std::pair<const char*, std::optional<float>> cases[] = {
      {"linear-gradient(red, blue)", 180},
      {"linear-gradient(to right, #000 0%, #fff 100%)", 90},
      {"linear-gradient(to top, red, blue)", 0},
      {"linear-gradient(to left, red, blue)", 270},
      {"linear-gradient(to left top, red, blue)", 315},
      {"linear-gradient(to top left, red, blue)", 315},
      {"linear-gradient(to bottom right, red, blue)", 135},
      {"linear-gradient(to bottom left, red, blue)", 225},
      {"linear-gradient(to right top, red, blue)", 45},
      {"linear-gradient(-90deg, red, blue)", 270},
      {"linear-gradient(450deg, red, blue)", 90},
      {"linear-gradient(45.5deg, red, blue)", 45.5f},
      {"linear-gradient(0.25turn, red, blue)", std::nullopt},
      {"linear-gradient(45, red, blue)", std::nullopt},
      {"linear-gradient(to top bottom, red, blue)", std::nullopt},
      {"linear-gradient(to, red, blue)", std::nullopt},
      {"linear-gradient(to top top, red, blue)", std::nullopt},
      {"linear-gradient(to middle, red, blue)", std::nullopt},
  };
  for (const auto& [text, angle] : cases) {
    SCOPED_TRACE(text);
    // Starting count at 7 proves that a refusal writes 0 instead of leaving the caller's value.
    uint32_t count = 7;
    const CUIGradient* g = cuicore::getOrParseGradients(text, &count);
    // An ASSERT here stops before *angle would be read on a nullopt when the parser accepts a text
    // it should refuse.
    ASSERT_EQ(g != nullptr, angle.has_value());
    if (!g) {
      EXPECT_EQ(count, 0u);
      continue;
    }
    EXPECT_EQ(count, 1u);
    // Linear texts are expected to give kind 0; the radial test expects kind 1.
    EXPECT_EQ(g->kind, 0);
    EXPECT_FLOAT_EQ(g->angle, *angle);
    EXPECT_EQ(g->stopCount, 2u);
  }
}

// Positions are fractions of the gradient line. A stop without a position is placed evenly between
// its neighbours: red 10%, green, blue 70% puts green at (0.1 + 0.7) / 2 = 0.4. A position below
// an earlier one is raised to it (80%, 20% gives 0.8, 0.8), and values are clamped to 0..1 (150%
// gives 1, then -5% is raised to 1).
TEST(GradientTest, StopPositions) {
  const std::pair<const char*, std::vector<float>> cases[] = {
      {"linear-gradient(red, blue)", {0, 1}},
      {"linear-gradient(red, green 40%, blue)", {0, 0.4f, 1}},
      {"linear-gradient(red, green, blue, white)", {0, 1.f / 3, 2.f / 3, 1}},
      {"linear-gradient(red 80%, blue 20%)", {0.8f, 0.8f}},
      {"linear-gradient(red 150%, blue -5%)", {1, 1}},
      {"linear-gradient(red 10%, green, blue 70%)", {0.1f, 0.4f, 0.7f}},
      {"linear-gradient(rgba(0, 0, 0, 0.5) 0%, blue)", {0, 1}},
      {"linear-gradient(red, 50%, blue)", {}},        // colour hint
      {"linear-gradient(red 10% 20%, blue)", {}},     // double position
      {"linear-gradient(red 10px, blue)", {}},
      {"linear-gradient(red)", {}},
      {"linear-gradient(nonsense, blue)", {}},
      {"linear-gradient(red, , blue)", {}},
  };
  for (const auto& [text, positions] : cases) {
    const std::vector<float> got = positionsOf(text);
    ASSERT_EQ(got.size(), positions.size()) << text;
    // The 1e-6 tolerance covers thirds such as 1/3, which float cannot hold exactly.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], positions[i], 1e-6) << text;
  }
  uint32_t count = 0;
  const CUIGradient* g = cuicore::getOrParseGradients("linear-gradient(#ff000080, blue)", &count);
  ASSERT_NE(g, nullptr);
  // Colours are packed RGBA with alpha in the low byte: an eight-digit hex keeps its own alpha
  // 0x80, and a named colour gets 0xFF, so blue is 0x0000FFFF.
  EXPECT_EQ(g->stops[0].color, 0xFF000080u);
  EXPECT_EQ(g->stops[1].color, 0x0000FFFFu);
}

// One expected radial result; shape, extent and the two radius units are compared as the raw
// numbers the parser stores.
struct RadialCase {
  const char* text;
  uint32_t shape, extent;
  float cx, cy, rx, ry;
  uint32_t unitX, unitY;
};

// Without "at" the centre is 0.5, 0.5; side keywords map to 0, 0.5 or 1 and may come in either
// order ("at left bottom" equals "at bottom left"). A pixel centre or three centre values leave
// the centre in the middle instead of refusing. An explicit size gives extent 4: a percent radius
// is stored as a fraction with unit 1 (50% gives 0.5), 2em reads as 32, a single length fills both
// radii, and -5px is clamped to 0.
TEST(GradientTest, RadialPrefixes) {
  const RadialCase cases[] = {
      {"radial-gradient(red, blue)", 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(circle at top left, red, blue)", 1, 0, 0, 0, 0, 0, 0, 0},
      {"radial-gradient(at 25% 75%, red, blue)", 0, 0, 0.25f, 0.75f, 0, 0, 0, 0},
      {"radial-gradient(at top, red, blue)", 0, 0, 0.5f, 0, 0, 0, 0, 0},
      {"radial-gradient(at right, red, blue)", 0, 0, 1, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(at left bottom, red, blue)", 0, 0, 0, 1, 0, 0, 0, 0},
      {"radial-gradient(at bottom left, red, blue)", 0, 0, 0, 1, 0, 0, 0, 0},
      {"radial-gradient(at top center, red, blue)", 0, 0, 0, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(at 20px 50%, red, blue)", 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(at 1% 2% 3%, red, blue)", 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(10px 50%, red, blue)", 0, 4, 0.5f, 0.5f, 10, 0.5f, 0, 1},
      {"radial-gradient(circle 20px, red, blue)", 1, 4, 0.5f, 0.5f, 20, 20, 0, 0},
      {"radial-gradient(ellipse 2em, red, blue)", 1, 4, 0.5f, 0.5f, 32, 32, 0, 0},
      {"radial-gradient(closest-side, red, blue)", 0, 1, 0.5f, 0.5f, 0, 0, 0, 0},
      {"radial-gradient(circle farthest-side at 10% 20%, red, blue)", 1, 3, 0.1f, 0.2f, 0, 0,
       0, 0},
      {"radial-gradient(-5px, red, blue)", 1, 4, 0.5f, 0.5f, 0, 0, 0, 0},
  };
  for (const RadialCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A null count pointer is accepted and the gradient is still returned.
    const CUIGradient* g = cuicore::getOrParseGradients(c.text, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, 1);
    EXPECT_EQ(g->angle, 0);
    EXPECT_EQ(g->shape, c.shape);
    EXPECT_EQ(g->extent, c.extent);
    EXPECT_FLOAT_EQ(g->cx, c.cx);
    EXPECT_FLOAT_EQ(g->cy, c.cy);
    EXPECT_FLOAT_EQ(g->rx, c.rx);
    EXPECT_FLOAT_EQ(g->ry, c.ry);
    EXPECT_EQ(g->rUnitX, c.unitX);
    EXPECT_EQ(g->rUnitY, c.unitY);
  }
  // Three radius lengths, calc() and unknown size words refuse the whole text.
  for (const char* refused : {"radial-gradient(1px 2px 3px, red, blue)",
                              "radial-gradient(calc(1px + 2px), red, blue)",
                              "radial-gradient(big, red, blue)"}) {
    EXPECT_EQ(cuicore::getOrParseGradients(refused, nullptr), nullptr) << refused;
  }
}

TEST(GradientTest, ListsAndTheCache) {
  uint32_t count = 0;
  const char* list = "linear-gradient(red, blue), radial-gradient(white, black)";
  const CUIGradient* g = cuicore::getOrParseGradients(list, &count);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(count, 2u);
  // A list keeps all its stops in one array: the first gradient's two stops come first, so the
  // second gradient's stops pointer is the first's plus 2, and its first stop is white.
  EXPECT_EQ(g[1].stops, g[0].stops + 2) << "the second starts at the third stop";
  EXPECT_EQ(g[1].stops[0].color, 0xFFFFFFFFu);
  // Asking again with the same text returns the very same pointer, so repeated lookups do not
  // parse again.
  EXPECT_EQ(cuicore::getOrParseGradients(list, nullptr), g) << "parsed once, handed out again";
  // Leading spaces and a trailing newline still find the same entry because the text is trimmed
  // before the lookup.
  EXPECT_EQ(cuicore::getOrParseGradients("  linear-gradient(red, blue), radial-gradient(white, "
                                         "black)\n",
                                         nullptr),
            g)
      << "the text is trimmed first";

  // One bad member refuses the whole list; conic and repeating forms, empty and blank texts are
  // refused too. count is preset to 3 to prove each refusal writes 0.
  for (const char* refused : {"linear-gradient(red, blue), nonsense", "conic-gradient(red, blue)",
                              "", "   ", "repeating-linear-gradient(red, blue)"}) {
    count = 3;
    EXPECT_EQ(cuicore::getOrParseGradients(refused, &count), nullptr) << refused;
    EXPECT_EQ(count, 0u);
  }
  // A null text with a null count pointer just returns null.
  EXPECT_EQ(cuicore::getOrParseGradients(nullptr, nullptr), nullptr);
}

TEST(GradientTest, TextsOfTheSameHashKeepTheirOwnGradients) {
  const char* first = "linear-gradient(#00289b, blue)";
  const char* second = "linear-gradient(#0459c8, blue)";
  // The two texts are asserted to share an FNV-1a hash first, so the test passes only if the cache
  // tells equal-hash texts apart and keeps each one's own colour.
  ASSERT_EQ(cuicore::fnv1aCString(first), cuicore::fnv1aCString(second));
  const CUIGradient* a = cuicore::getOrParseGradients(first, nullptr);
  const CUIGradient* b = cuicore::getOrParseGradients(second, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->stops[0].color, 0x00289BFFu);
  EXPECT_EQ(b->stops[0].color, 0x0459C8FFu);
  EXPECT_EQ(cuicore::getOrParseGradients(first, nullptr), a);
}

// Sizes in viewport units read the viewport of the moment, so such texts are parsed anew.
TEST(GradientTest, ViewportTextsAreNotCached) {
  const char* text = "radial-gradient(circle 10vw, red, blue)";
  // cuicore::vw scales vw lengths: 10vw reads as 40 with vw = 4 and as 60 with vw = 6, which only
  // holds if the second call parses again.
  cuicore::vw = 4;
  const CUIGradient* g = cuicore::getOrParseGradients(text, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->rx, 40);
  cuicore::vw = 6;
  g = cuicore::getOrParseGradients(text, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->rx, 60);
  uint32_t count = 0;
  // A list that mixes a viewport radial with a plain linear still shares one stop array, so the
  // second gradient starts two stops in.
  g = cuicore::getOrParseGradients("radial-gradient(5vmin 2vh, red, blue), linear-gradient(red, "
                                   "blue)",
                                   &count);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(g[1].stops, g[0].stops + 2);
  // On this uncached path a one-stop text is refused the same way, with count set to 0.
  EXPECT_EQ(cuicore::getOrParseGradients("radial-gradient(1vw, red)", &count), nullptr);
  EXPECT_EQ(count, 0u);
  // vw is process-wide state, so it is put back to 0 for the tests that follow.
  cuicore::vw = 0;
}

TEST(GradientTest, ErrorTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "parse error"},
      {"linear-gradient", "parse error"},
      {"linear-gradient(red, blue", "parse error"},
      {"linear-gradient(red, blue) x", "parse error"},
      {"conic-gradient(red, blue)", "conic-gradient is not supported yet"},
      {"linear-gradient(red, blue), linear-gradient(red, blue)",
       "multiple backgrounds are not supported, use the first gradient"},
      {"linear-gradient(1turn, red, blue)", "unsupported angle unit, use deg"},
      {"linear-gradient(red 10px, blue)", "only percent positions are supported"},
      {"linear-gradient(red)", "at least two color stops are required"},
      {"linear-gradient(nonsense, blue)", "invalid color \"nonsense\""},
      {"linear-gradient(red, 50%, blue)", "color hints are not supported"},
      {"linear-gradient(red 10% 20%, blue)", "double positions are not supported"},
  };
  // parseGradientString is the entry that reports why a text failed, as an error text plus a byte
  // offset.
  for (const auto& [text, error] : cases) {
    const cuicore::GradientParseResult result = cuicore::parseGradientString(text);
    EXPECT_FALSE(result.ok) << text;
    EXPECT_EQ(result.error, error) << text;
  }
  // Where each error was found: the byte offset, in the parsed text, of what failed.
  const std::pair<const char*, size_t> offsets[] = {
      {"linear-gradient", 15},                      // no "(": the text's length
      {"linear-gradient(red, blue", 25},            // unclosed: the text's length
      {"linear-gradient(red, blue) x", 27},         // what follows the ")"
      {"linear-gradient(red, blue), x", 26},        // the ","
      {"conic-gradient(red, blue)", 0},
      {"linear-gradient(1turn, red, blue)", 17},    // the segment, plus after the number
      {"linear-gradient(red 10px, blue)", 16},      // the stop's segment
      {"linear-gradient(red, 50%, blue)", 20},      // segments keep their leading space
      {"linear-gradient(red)", 0},
      {"  linear-gradient(red, nonsense)", 20},     // offsets are in the trimmed text
  };
  // Offsets count from the start of the trimmed text, so two leading spaces do not shift
  // "nonsense" from byte 20.
  for (const auto& [text, offset] : offsets) {
    EXPECT_EQ(cuicore::parseGradientString(text).errorOffset, offset) << text;
  }
  // A null text gives the generic parse error instead of crashing, and surrounding spaces do not
  // stop a valid text from parsing.
  EXPECT_EQ(cuicore::parseGradientString(nullptr).error, "parse error");
  EXPECT_TRUE(cuicore::parseGradientString(" linear-gradient(red, blue) ").ok);
}

TEST(GradientTest, NumbersAndPositionTokens) {
  using namespace cuicore::gradient_detail;
  // Each pair is the value read and the position just after it. The reader stops before a unit
  // ("-1.5deg" ends at 4), accepts a leading sign or dot and a trailing dot, and takes no exponent
  // ("1e3" reads 1 and stops at 1); a dot or sign alone, or a leading letter, fails.
  const std::pair<const char*, std::optional<std::pair<float, size_t>>> numbers[] = {
      {"12", std::make_pair(12.0f, size_t{2})},   {"-1.5deg", std::make_pair(-1.5f, size_t{4})},
      {"+.5", std::make_pair(0.5f, size_t{3})},   {"5.", std::make_pair(5.0f, size_t{2})},
      {"1e3", std::make_pair(1.0f, size_t{1})},   {".", std::nullopt},
      {"-", std::nullopt},                        {"x1", std::nullopt},
  };
  for (const auto& [text, expected] : numbers) {
    size_t position = 0;
    float value = 0;
    const bool ok = parseNumber(text, position, value);
    ASSERT_EQ(ok, expected.has_value()) << text;
    if (ok) {
      EXPECT_FLOAT_EQ(value, expected->first) << text;
      EXPECT_EQ(position, expected->second) << text;
    }
  }
  // Spaces and tabs split only at the top level, so a parenthesised group stays whole, and empty
  // pieces from repeated or edge spaces are dropped, leaving three.
  const auto pieces = splitTopLevelSpaces("  a  rgb(1, 2, 3)\tb ");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1], "rgb(1, 2, 3)");
  // The second argument is added to each segment's start: "(b,c)" begins at byte 2, so its offset
  // is 12; the comma inside the brackets does not split, and a trailing comma gives an empty last
  // segment.
  const auto segments = splitTopLevelCommas("a,(b,c),", 10);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1].text, "(b,c)");
  EXPECT_EQ(segments[1].offset, 12u);
  EXPECT_EQ(segments[2].text, "");
}

using GradientApplyTest = CoreTest;

TEST_F(GradientApplyTest, WinningGradientsReachTheHost) {
  CUINodeRef node = createNode(makeRoot(3), 0, false);
  // Clearing after createNode leaves only the calls made by the style change below.
  fakehost::clear();
  // A gradient text under "background" sends the parsed array to the gradients callback with the
  // root's screen id 3, and mirrors the original text as the string backgroundGradientStr.
  setStringExt(256, node, "background", "linear-gradient(to right, red, blue)");
  const auto gradients = fakehost::callsOf(Kind::Gradients);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0].screenId, 3);
  EXPECT_EQ(gradients[0].gradientCount, 1u);
  EXPECT_FLOAT_EQ(gradients[0].gradients[0].angle, 90);
  const auto mirror = fakehost::callsFor(Kind::String, "backgroundGradientStr");
  ASSERT_FALSE(mirror.empty());
  EXPECT_EQ(mirror.back().text, "linear-gradient(to right, red, blue)");

  fakehost::clear();
  // A refused text sends no gradients; the property gets one reset and the mirror string is set to
  // empty.
  setStringExt(256, node, "backgroundGradient", "linear-gradient(red)");
  EXPECT_TRUE(fakehost::callsOf(Kind::Gradients).empty());
  EXPECT_EQ(fakehost::callsFor(Kind::Reset, "backgroundGradient").size(), 1u);
  EXPECT_EQ(fakehost::callsFor(Kind::String, "backgroundGradientStr").back().text, "");
}

TEST_F(GradientApplyTest, ViewportGradientsFollowTheViewport) {
  CUINodeRef root = makeRoot();
  CUINodeRef node = createNode(root, 0, false);
  // calculate at 400 wide makes 10vw read as 40 when the gradient is applied.
  calculate(root, 400, 300);
  setStringExt(256, node, "backgroundGradient", "radial-gradient(circle 10vw, red, blue)");
  auto gradients = fakehost::callsOf(Kind::Gradients);
  ASSERT_EQ(gradients.size(), 1u);
  ASSERT_EQ(gradients[0].gradientRecords.size(), 1u);
  // gradientRecords are the copies taken during the callback, so they can be read here.
  EXPECT_FLOAT_EQ(gradients[0].gradientRecords[0].rx, 40);
  fakehost::clear();
  // A new viewport width of 500 makes the core apply the stored text to the node again, now
  // reading 10vw as 50, and send the mirror text again unchanged.
  calculate(root, 500, 300);
  gradients = fakehost::callsOf(Kind::Gradients);
  ASSERT_EQ(gradients.size(), 1u) << "re-applied with the new viewport";
  EXPECT_EQ(gradients[0].node, node);
  ASSERT_EQ(gradients[0].gradientRecords.size(), 1u);
  EXPECT_FLOAT_EQ(gradients[0].gradientRecords[0].rx, 50);
  EXPECT_EQ(fakehost::callsFor(Kind::String, "backgroundGradientStr").back().text,
            "radial-gradient(circle 10vw, red, blue)");
}

}  // namespace
