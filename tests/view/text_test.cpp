/*
 * Tests text layout and labels with a fixed font. Measured sizes must grow with the text and the
 * font size. Wrapping, truncation and clipping must honour the width and the line limits, and
 * letter spacing and a fixed line height must change the size. Invalid UTF-8 is replaced. Rendered
 * labels are checked by where their dark pixels fall and against a reference picture, using
 * inkColumns and matchesFixture.
 */
#include "pixel_support.h"

#include "platform/view/label.h"
#include "platform/view/text.h"

#include <cairo.h>
#include <glib.h>

#include <cmath>

using namespace platform::view;
using viewtest::matchesFixture;

namespace {

// A fixed family keeps the widths comparable from test to test. The size defaults to 14.
TextStyle dejaVu(double size = 14) {
  TextStyle style;
  style.family = "DejaVu Sans";
  style.size = size;
  return style;
}

const char* kLong = "The quick brown fox jumps over the lazy dog and keeps on running far away";

TEST(Text, MeasuresGrowWithTextAndFont) {
  TextLayout a, b, big;
  a.setStyle(dejaVu());
  a.setText("Hello");
  b.setStyle(dejaVu());
  b.setText("Hello, world");
  big.setStyle(dejaVu(28));
  big.setText("Hello");
  // An infinite width means no wrapping, so each text measures as a single line.
  const Size sa = a.measure(INFINITY), sb = b.measure(INFINITY), sbig = big.measure(INFINITY);
  EXPECT_GT(sa.width, 20);
  EXPECT_GT(sb.width, sa.width);
  // Doubling the font size should about double both width and height, within one pixel.
  EXPECT_NEAR(sbig.width, 2 * sa.width, 1.0);
  EXPECT_NEAR(sbig.height, 2 * sa.height, 1.0);
  EXPECT_EQ(a.lineCount(INFINITY), 1);
  TextLayout empty;
  empty.setStyle(dejaVu());
  // Empty text measures zero wide even when there is room.
  EXPECT_EQ(empty.measure(100).width, 0);
}

TEST(Text, WrapsAtTheWidthAndObeysLineLimits) {
  TextLayout t;
  t.setStyle(dejaVu());
  t.setText(kLong);
  const Size one = t.measure(INFINITY);
  const Size wrapped = t.measure(120);
  EXPECT_LE(wrapped.width, 120);
  EXPECT_GT(t.lineCount(120), 3);
  // Wrapped height should be about the single-line height times the line count, within 2.
  EXPECT_NEAR(wrapped.height, one.height * t.lineCount(120), 2.0);

  struct Case {
    LineBreak mode;
    int maxLines;
    int lines;
  };
  // Each case gives a mode, maxLines and the expected line count. WordWrap with maxLines 0 keeps
  // every wrapped line, while Clip with 0 gives a single line.
  const Case cases[] = {{LineBreak::WordWrap, 2, 2}, {LineBreak::TruncateTail, 2, 2}, {LineBreak::TruncateTail, 1, 1},
                        {LineBreak::Clip, 0, 1}, {LineBreak::WordWrap, 0, t.lineCount(120)}};
  for (const Case& c : cases) {
    TextStyle style = dejaVu();
    style.lineBreak = c.mode;
    style.maxLines = c.maxLines;
    t.setStyle(style);
    EXPECT_EQ(t.lineCount(120), c.lines) << int(c.mode) << " " << c.maxLines;
    EXPECT_NEAR(t.measure(120).height, one.height * c.lines, 2.0) << int(c.mode) << " " << c.maxLines;
  }
}

TEST(Text, FixedLineHeightAndLetterSpacingChangeTheSize) {
  TextLayout t;
  TextStyle style = dejaVu();
  t.setStyle(style);
  t.setText("spacing");
  const Size plain = t.measure(INFINITY);
  style.letterSpacing = 2;
  style.lineHeight = 40;
  t.setStyle(style);
  const Size spaced = t.measure(INFINITY);
  // Letter spacing 2 across the 7 characters of "spacing" adds about 14 to the width.
  EXPECT_NEAR(spaced.width, plain.width + 2 * 7, 2.5);
  // A fixed line height of 40 sets the height whatever the font's natural height.
  EXPECT_NEAR(spaced.height, 40, 1.0);
}

TEST(Text, InvalidUtf8IsReplacedNotTrusted) {
  TextLayout t;
  t.setStyle(dejaVu());
  // The literal is split after \xfe so that the hex escape does not swallow the c and d that
  // follow. 0xff and 0xfe can never appear in valid UTF-8.
  t.setText(std::string("ab\xff\xfe" "cd"));
  EXPECT_GT(t.measure(INFINITY).width, 0);
  EXPECT_TRUE(g_utf8_validate(t.text().data(), static_cast<gssize>(t.text().size()), nullptr));
}

// Columns of the image that hold ink (dark pixels) in a row band.
std::pair<int, int> inkColumns(const Image& img) {
  // The scan goes column by column. A pixel counts as ink when its alpha is over 100 and its red
  // is under 100. The break moves on after the first hit in a column. Both values stay -1 when
  // there is no ink.
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(x, y).a > 100 && img.pixel(x, y).r < 100) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(Text, LabelDrawsAlignedText) {
  // Each alignment gets a fresh tree, so one rendering cannot affect the next.
  for (auto alignment : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
    auto root = View::make(Rect(0, 0, 200, 30));
    root->layer().setBackgroundColor(Color::white());
    auto label = View::make<Label>("Centre");
    TextStyle style = dejaVu();
    style.alignment = alignment;
    label->setTextStyle(style);
    label->setFrame({0, 0, 200, 30});
    root->addSubview(label);
    const auto [first, last] = inkColumns(renderView(*root, {200, 30}));
    ASSERT_GE(first, 0);
    // The midpoint of the ink span. For Center it should lie within 3 of 100, half of the 200-wide
    // label.
    const double centre = (first + last) / 2.0;
    if (alignment == TextAlignment::Left) {
      // Left-aligned ink must start within the first 3 columns. Right-aligned ink must end past
      // column 195.
      EXPECT_LT(first, 3);
    } else if (alignment == TextAlignment::Center) {
      EXPECT_NEAR(centre, 100, 3);
    } else {
      EXPECT_GT(last, 195);
    }
  }
}

TEST(Text, EllipsisEndsTheLastVisibleLine) {
  auto label = View::make<Label>(kLong);
  TextStyle style = dejaVu();
  style.lineBreak = LineBreak::TruncateTail;
  style.maxLines = 1;
  label->setTextStyle(style);
  // fittingSize at 150 gives the label's height for a single truncated line.
  const Size fit = label->fittingSize(150);
  EXPECT_LE(fit.width, 150);
  EXPECT_EQ(label->textLayout().lineCount(150), 1);
  label->setFrame({0, 0, 150, fit.height});
  label->layer().setBackgroundColor(Color::white());
  // Only the label is rendered, at its fitted height, over its own white background.
  const auto [first, last] = inkColumns(renderView(*label, {150, fit.height}));
  EXPECT_GT(last, 120);  // the line runs to the edge, ending in "…"
  EXPECT_LE(last, 150);
}

TEST(Text, SampleMatchesItsReference) {
  auto root = View::make(Rect(0, 0, 160, 70));
  root->layer().setBackgroundColor(Color::white());
  auto title = View::make<Label>("Vantrel");
  TextStyle bold = dejaVu(20);
  bold.weight = 700;
  bold.color = Color::rgba8(0x20, 0x40, 0xc0);
  title->setTextStyle(bold);
  title->setFrame({6, 4, 150, 26});
  auto body = View::make<Label>("Text wraps onto a second line here");
  TextStyle small = dejaVu(11);
  small.italic = true;
  small.underline = true;
  body->setTextStyle(small);
  body->setFrame({6, 32, 150, 36});
  root->addSubview(title);
  root->addSubview(body);
  // Tolerance 40 with up to 12 differing pixels is looser than the defaults of 8 and 0.
  EXPECT_TRUE(matchesFixture(renderView(*root, {160, 70}), "text_sample", 40, 12));
}

}  // namespace
