// Texts built from the language's own pieces in random order: every reader and the style
// entry must give a clear result, never a crash (the sanitizer build runs this too).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "gradient_cache.h"
#include "style_parser.h"

namespace {

// The pieces mix style words, units, numbers beyond float range, nan, inf, a hex float, printf
// directives and invalid UTF-8 bytes; "deg" appears twice, so it is drawn twice as often as most
// pieces.
const char* const kPieces[] = {
    "calc(", "min(", "max(", "clamp(", "var(--", "rgb(", "rgba(", "#", "(", ")", ",", " ",
    "\t", "+", "-", "*", "/", "%", "px", "em", "vw", "vh", "vmin", "vmax", "safe-top",
    "comfort-left", "0", "1", "9.5", "1e39", "-1e39", "nan", "inf", "0x1p3", "f", "g",
    "translate", "scale", "rotate", "X", "Y", "deg", "rad", "auto", "%s", "%n", "\xC3\xA9",
    "\xFF", "solid", "red", "to", "top", "left", "at", "circle", "deg", "50%"};

// Joins the given number of pieces, each drawn uniformly, with no separators, so pieces also fuse
// into new tokens.
std::string randomText(std::mt19937& rng, size_t pieces) {
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::string text;
  for (size_t i = 0; i < pieces; ++i) text += kPieces[pick(rng)];
  return text;
}

TEST(HostileInputTest, ReadersAlwaysAnswer) {
  // A fixed seed makes every run build the same texts, so a failure repeats.
  std::mt19937 rng(20261212);
  for (int round = 0; round < 20000; ++round) {
    // Text lengths cycle from 1 to 24 pieces.
    const std::string text = randomText(rng, 1 + round % 24);
    float length = 0;
    bool dynamic = false;
    cuicore::parse_vw(text.c_str(), text.size(), length, dynamic, 14);
    uint32_t color = 0;
    cuicore::tryParseColor(text.c_str(), color);
    cuicore::BorderRadiusValue radius{};
    cuicore::parseBorderRadius(text.c_str(), text.size(), 14, dynamic, radius);
    const cuicore::TransformMatrix m = cuicore::parse_transform(text.c_str());
    // Whatever the text, the transform's last entry must come back as 1.
    EXPECT_EQ(m[8], 1.0f);
    const std::string gradient =
        (round % 2 ? "linear-gradient(" : "radial-gradient(") + text + ")";
    uint32_t count = 0;
    // Any gradient that is accepted must carry at least two stops.
    if (const CUIGradient* g = cuicore::getOrParseGradients(gradient.c_str(), &count)) {
      EXPECT_GE(g->stopCount, 2u);
    }
  }
}

using HostileStyleTest = CoreTest;

TEST_F(HostileStyleTest, StyleEntryAlwaysAnswers) {
  const char* props[] = {"width",     "margin",      "padding",         "borderRadius",
                         "transform", "color",       "backgroundColor", "fontWeight",
                         "opacity",   "lineHeight",  "flexDirection",   "display",
                         "flex",      "border",      "background",      "customProp"};
  CUINodeRef root = makeRoot();
  CUINodeRef node = createNode(root, 0, true);
  std::mt19937 rng(7);
  // Warnings go to stdout during the loop; they are captured and then thrown away.
  testing::internal::CaptureStdout();  // borderRadius warnings
  for (int round = 0; round < 4000; ++round) {
    const std::string text = randomText(rng, 1 + round % 12);
    setStringExt(256, node, props[round % std::size(props)], text.c_str());
    // Every third float is NaN; the others grow as round times 1e35, so from round 3403 on they
    // pass the float maximum of about 3.4e38 and become infinity.
    setFloatExt(256, node, props[(round + 3) % std::size(props)],
                round % 3 == 0 ? NAN : static_cast<float>(round) * 1e35f);
    // Layout runs every 500 rounds so values are also read back mid-stream, not only set.
    if (round % 500 == 0) calculate(root, 300, 200);
  }
  testing::internal::GetCapturedStdout();
  calculate(root, 300, 200);
  fakehost::clear();
}

}  // namespace
