// Font texts, measuring and text placement.

#include "canvas_test_support.h"
#include "decimal_comma_locale.h"

#include "canvas/canvas_font.h"

namespace vantrel::canvas::testing {
namespace {

TEST(CanvasFontText, PiecesBeforeTheSizeAndTheFamilyAfterIt) {
  // Words before the first size token set style and weight, and the first entry of the comma list
  // after it is the family, with its quotes stripped. Style 2 is what italic and oblique both
  // give.
  CanvasFontSpec a = parseCanvasFont("italic bold 20px 'My Font', serif");
  ASSERT_TRUE(a.family);
  EXPECT_EQ(*a.family, "My Font");
  EXPECT_EQ(a.weight, 700);
  EXPECT_EQ(a.style, 2);
  EXPECT_EQ(a.size, 20);

  // Without a size token, the size stays 16 and the trailing word is not taken as a family.
  CanvasFontSpec b = parseCanvasFont("bold Arial");
  EXPECT_FALSE(b.family);
  EXPECT_EQ(b.weight, 700);
  EXPECT_EQ(b.size, 16);

  // bolder gives a weight of 800 here.
  CanvasFontSpec c = parseCanvasFont("bolder 12px X");
  EXPECT_EQ(c.weight, 800);
  EXPECT_EQ(c.size, 12);
  EXPECT_EQ(*c.family, "X");

  // Case and extra spaces don't matter, and each later weight word overrides the earlier ones:
  // lighter, normal and 300 are all replaced by the final -5.
  CanvasFontSpec d = parseCanvasFont("  OBLIQUE   lighter  normal 300 -5 13.5px   \"Deja Vu\"  ");
  EXPECT_EQ(d.style, 2);
  EXPECT_EQ(d.weight, -5);
  EXPECT_EQ(d.size, 13.5);
  EXPECT_EQ(*d.family, "Deja Vu");

  // A size with nothing after it, or only empty list entries, gives no family; an empty first
  // entry is skipped, so Serif is found.
  EXPECT_FALSE(parseCanvasFont("10px").family);
  EXPECT_FALSE(parseCanvasFont("10px , ,").family);
  EXPECT_EQ(*parseCanvasFont("10px ,Serif, Sans").family, "Serif");
  // apx is not a size, so the weight 900 before it is kept.
  EXPECT_EQ(parseCanvasFont("900 apx 8px").weight, 900);
  // A weight beyond the int range is clamped to 2147483647.
  EXPECT_EQ(parseCanvasFont("99999999999999 1px").weight, 2147483647);
  EXPECT_EQ(parseCanvasFont("").size, 16);
}

TEST(CanvasFontText, SizesKeepTheDecimalPointInADecimalCommaLocale) {
  // The process locale is switched to one whose decimal separator is a comma, so this checks that
  // size parsing ignores the locale.
  vantrel::testing::DecimalCommaLocale comma;
  ASSERT_TRUE(comma.use()) << comma.error();
  EXPECT_EQ(parseCanvasFont("italic 13.5px X").size, 13.5);
  EXPECT_EQ(parseCanvasFont("13,5px X").size, 16) << "a comma is no decimal separator here";
}

TEST(CanvasFontText, UnknownFamiliesAreFoundByExactName) {
  SystemFontLookup lookup;
  // Lookup ignores case but needs the whole family name: DejaVu alone matches nothing.
  EXPECT_EQ(lookup.installedFamily("dejavu serif").value_or(""), "DejaVu Serif");
  EXPECT_FALSE(lookup.installedFamily("DejaVu"));
  EXPECT_FALSE(lookup.installedFamily("No Such Family"));
  Canvas canvas;
  // An unknown family measures exactly like no family at all.
  const float system = canvas.measureText("Hello there", "20px").width;
  EXPECT_EQ(canvas.measureText("Hello there", "20px No Such Family").width, system);
  EXPECT_NE(canvas.measureText("Hello there", "20px DejaVu Serif").width, system);
  EXPECT_NE(canvas.measureText("Hello there", "20px dejavu sans mono").width, system);
}

// With DejaVu Sans, 800, 900 and bolder (800) measure like the regular face, while 700 measures
// wider; with no family, 900 matches the default too.
TEST(CanvasFontText, WeightsMapAndEightHundredAndNineHundredAreRegular) {
  Canvas canvas;
  const std::string text = "Weighty words";
  const float regular = canvas.measureText(text, "20px DejaVu Sans").width;
  EXPECT_GT(canvas.measureText(text, "bold 20px DejaVu Sans").width, regular);
  EXPECT_GT(canvas.measureText(text, "700 20px").width, canvas.measureText(text, "20px").width);
  EXPECT_EQ(canvas.measureText(text, "800 20px DejaVu Sans").width, regular);
  EXPECT_EQ(canvas.measureText(text, "900 20px DejaVu Sans").width, regular);
  EXPECT_EQ(canvas.measureText(text, "bolder 20px DejaVu Sans").width, regular);
  EXPECT_EQ(canvas.measureText(text, "900 20px").width, canvas.measureText(text, "20px").width);
}

TEST(CanvasFontText, WeightsInPixels) {
  Canvas canvas;
  // Each call rasterizes MMMM into a new 120 by 40 surface and counts its inked pixels. Bold must
  // add more than 50 pixels; 800 and 900 must add none.
  auto ink = [&](const std::string& font) {
    Stream s;
    s.op(Op::font, {s.text(font)}).op(Op::fillText, {s.text("MMMM"), 2, 30});
    const int64_t id = canvas.rasterize(0, 120, 40, 1, s.view());
    return inkIn(canvas, id, 0, 0, 120, 40);
  };
  const int regular = ink("30px DejaVu Sans");
  EXPECT_GT(ink("bold 30px DejaVu Sans"), regular + 50);
  EXPECT_EQ(ink("800 30px DejaVu Sans"), regular);
  EXPECT_EQ(ink("900 30px DejaVu Sans"), regular);
}

TEST(CanvasFontText, ItalicChangesTheFace) {
  Canvas canvas;
  // Finds the first column with ink in rows 10 to 14, near the top of the l, and the first in rows
  // 36 to 40, near its baseline at 40. It returns top minus bottom: a stem standing at column 13
  // in both bands gives 0, and -1 stays when a band has no ink.
  auto columnsOfInk = [&](const std::string& font) {
    Stream s;
    s.op(Op::font, {s.text(font)}).op(Op::fillText, {s.text("l"), 10, 40});
    const int64_t id = canvas.rasterize(0, 40, 50, 1, s.view());
    int top = -1;
    int bottom = -1;
    for (int x = 0; x < 40; ++x) {
      if (top < 0 && inkIn(canvas, id, x, 10, x + 1, 14) > 0) top = x;
      if (bottom < 0 && inkIn(canvas, id, x, 36, x + 1, 40) > 0) bottom = x;
    }
    return top - bottom;
  };
  // An upright l stands straight; an italic one leans to the right at its top.
  EXPECT_LE(columnsOfInk("40px DejaVu Sans"), 0);
  EXPECT_GT(columnsOfInk("italic 40px DejaVu Sans"), 1);
  // Oblique with no family also leans, so the default family gets a slanted face too.
  EXPECT_GT(columnsOfInk("oblique 40px"), 1);
}

TEST(CanvasText, MeasuringTheEmptyText) {
  Canvas canvas;
  // Empty text still takes its ascent and descent from the font, and the ascent does not depend on
  // the text.
  const TextMeasure empty = canvas.measureText("", "20px DejaVu Sans");
  EXPECT_EQ(empty.width, 0);
  EXPECT_GT(empty.ascent, 14);
  EXPECT_LT(empty.ascent, 22);
  EXPECT_GT(empty.descent, 2);
  EXPECT_LT(empty.descent, 8);
  const TextMeasure text = canvas.measureText("Hello", "20px DejaVu Sans");
  EXPECT_GT(text.width, 40);
  EXPECT_EQ(text.ascent, empty.ascent);
  // not a font has no size token, so the default 16 applies and no family is set.
  const TextMeasure fallback = canvas.measureText("Hello", "not a font");  // system 16
  EXPECT_EQ(fallback.width, canvas.measureText("Hello", "16px").width);
}

// The leftmost and rightmost inked columns, and the top and bottom inked rows.
struct Ink {
  // -1 means no pixel of that kind was found.
  int left = -1, right = -1, top = -1, bottom = -1;
};

// A pixel counts as ink when its straight alpha is at least 100, read at offset (y × width + x) ×
// 4 + 3. Rows are scanned top to bottom, so top is set once and bottom is the last inked row. The
// surface must exist, since the optional is dereferenced unchecked.
Ink inkBounds(const Canvas& canvas, int64_t id) {
  Ink ink;
  std::optional<StraightPixels> pixels = canvas.straightRGBA(id);
  for (int y = 0; y < pixels->height; ++y) {
    for (int x = 0; x < pixels->width; ++x) {
      if (pixels->data[(static_cast<size_t>(y) * static_cast<size_t>(pixels->width) + static_cast<size_t>(x)) * 4 + 3] < 100) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
    }
  }
  return ink;
}

TEST(CanvasText, AlignPlacesTheTextAroundX) {
  Canvas canvas;
  const float width = canvas.measureText("HHHH", "20px DejaVu Sans").width;
  auto drawn = [&](float align) {
    Stream s;
    s.op(Op::font, {s.text("20px DejaVu Sans")}).op(Op::textAlign, {align}).op(Op::fillText, {s.text("HHHH"), 100, 40});
    return inkBounds(canvas, canvas.rasterize(0, 200, 60, 1, s.view()));
  };
  // Align 0 starts the ink at x, 1 centres it on x and 2 ends it at x. 4 places it like 2.
  const Ink left = drawn(0);
  const Ink centre = drawn(1);
  const Ink right = drawn(2);
  const Ink right4 = drawn(4);
  EXPECT_NEAR(left.left, 100, 4);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 100, 3);
  EXPECT_NEAR(right.right, 100, 4);
  EXPECT_EQ(right4.left, right.left);
  // Left and right alignment differ by the measured width: with a width of 60, right-aligned ink
  // starts near 40 and left-aligned near 100.
  EXPECT_NEAR(left.left - right.left, width, 2);
}

TEST(CanvasText, BaselinesPlaceTheTextAroundY) {
  Canvas canvas;
  // The expected bottom row of H is baseline − 1, where the baseline is moved from y by each
  // setting, using this measured ascent and descent.
  const TextMeasure m = canvas.measureText("Hg", "30px DejaVu Sans");
  auto drawn = [&](float baseline) {
    Stream s;
    s.op(Op::font, {s.text("30px DejaVu Sans")}).op(Op::textBaseline, {baseline}).op(Op::fillText, {s.text("H"), 10, 60});
    return inkBounds(canvas, canvas.rasterize(0, 60, 120, 1, s.view()));
  };
  const Ink alphabetic = drawn(0);
  EXPECT_NEAR(alphabetic.bottom, 59, 1);  // H sits on the baseline
  const Ink top = drawn(1);
  // Top: the font's ascent starts at y, so the capital begins a little below it.
  EXPECT_GE(top.top, 60);
  // With ascent 28, the baseline is 88, so the H's last row is near 87.
  EXPECT_NEAR(top.bottom, 60 + m.ascent - 1, 1.5);
  // Setting 2 puts the baseline at y + (ascent − descent) / 2; setting 3 puts it at y − descent,
  // and 5 matches 3.
  EXPECT_NEAR(drawn(2).bottom, 60 + (m.ascent - m.descent) / 2 - 1, 1.5);
  EXPECT_NEAR(drawn(3).bottom, 60 - m.descent - 1, 1.5);
  EXPECT_EQ(drawn(5).bottom, drawn(3).bottom);
  // Setting 4 puts the baseline at y + 0.8 × ascent.
  EXPECT_NEAR(drawn(4).bottom, 60 + 0.8 * m.ascent - 1, 1.5);
}

TEST(CanvasText, StrokeTextOutlinesAndBothKeepThePath) {
  Canvas canvas;
  Stream filled;
  filled.op(Op::font, {filled.text("bold 40px DejaVu Sans")}).op(Op::fillText, {filled.text("O"), 5, 45});
  const int filledInk = inkIn(canvas, canvas.rasterize(0, 60, 60, 1, filled.view()), 0, 0, 60, 60);
  Stream outlined;
  outlined.strokeStyle("red").op(Op::font, {outlined.text("bold 40px DejaVu Sans")});
  // The 3 by 3 rectangle goes into the current path before both text calls. The final fill paints
  // it in the default black, so a black pixel at 1, 1 shows the texts left the path intact.
  outlined.op(Op::rect, {0, 0, 3, 3}).op(Op::strokeText, {outlined.text("O"), 5, 45});
  outlined.op(Op::fillText, {outlined.text("."), 50, 50}).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 60, 60, 1, outlined.view());
  // The counted box starts past the rectangle and ends above the dot at row 50, so only the
  // outlined O is counted.
  const int outlinedInk = inkIn(canvas, id, 4, 4, 60, 48);
  EXPECT_GT(outlinedInk, 20);
  EXPECT_LT(outlinedInk, filledInk);
  EXPECT_TRUE(near(pixelAt(canvas, id, 1, 1), kBlack));  // the rectangle survived both texts
}

TEST(CanvasText, AlphaAndTransformApplyToText) {
  Canvas canvas;
  Stream s;
  s.fillStyle("blue").op(Op::globalAlpha, {0.5f}).op(Op::font, {s.text("bold 40px")});
  s.op(Op::translate, {100, 0}).op(Op::fillText, {s.text("I"), 0, 45});
  const int64_t id = canvas.rasterize(0, 160, 60, 1, s.view());
  // Full blue at alpha 0.5 stays near 128, so no pixel passes the bound of 140.
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 160, 60, 140), 0);  // half alpha at most
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 100, 60, 10), 0);   // moved right by the translation
  EXPECT_GT(inkIn(canvas, id, 100, 0, 160, 60, 110), 10);
}

TEST(CanvasText, InvalidTextIndexesDrawNothingAndResetTheFont) {
  Canvas canvas;
  Stream s;
  // No text was added to this stream, so indexes -1, 5 and 1e9 name no text, and the font op with
  // 42 also names none. The whole surface must stay fully transparent.
  s.op(Op::fillText, {-1, 10, 30}).op(Op::fillText, {5, 10, 30}).op(Op::strokeText, {1e9f, 10, 30});
  s.op(Op::font, {s.text("bold 40px")}).op(Op::font, {42});
  const int64_t id = canvas.rasterize(0, 60, 60, 1, s.view());
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 60, 60, 0), 0);
}

}  // namespace
}  // namespace vantrel::canvas::testing

namespace vantrel::canvas::testing {
namespace {

// What the font registry will do: faces of its own under family names the system lacks.
class RegisteredFonts : public FontLookup {
 public:
  // Counts every lookup it is asked for. Registered resolves to a DejaVu Serif description at
  // absolute size × PANGO_SCALE; any other request goes to the system lookup.
  FontDescriptionPtr font(const std::optional<std::string>& family, int weight, uint8_t style, double size) override {
    ++lookups;
    if (family && *family == "Registered") {
      PangoFontDescription* d = pango_font_description_from_string("DejaVu Serif");
      pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
      return adoptDescription(d);
    }
    return system.font(family, weight, style, size);
  }
  // Italic faces come from the system lookup for every family.
  FontDescriptionPtr italicized(const FontDescriptionPtr& font) override { return system.italicized(font); }

  SystemFontLookup system;
  int lookups = 0;
};

TEST(CanvasFontText, AnotherLookupTakesOver) {
  Canvas canvas;
  // Before the lookup is replaced, Registered is unknown and measures like the default font.
  const float before = canvas.measureText("Registered face", "20px Registered").width;
  EXPECT_EQ(before, canvas.measureText("Registered face", "20px").width);
  auto registered = std::make_shared<RegisteredFonts>();
  canvas.setFontLookup(registered);
  EXPECT_EQ(canvas.measureText("Registered face", "20px Registered").width,
            canvas.measureText("Registered face", "20px DejaVu Serif").width);
  // Both measurements above went through the new lookup, one per distinct font.
  EXPECT_EQ(registered->lookups, 2);
  canvas.measureText("again", "20px Registered");  // resolved once, then kept
  EXPECT_EQ(registered->lookups, 2);
  // fontsChanged drops the kept resolutions, so the next measurement asks the lookup again.
  canvas.fontsChanged();
  canvas.measureText("again", "20px Registered");
  EXPECT_EQ(registered->lookups, 3);
}

}  // namespace
}  // namespace vantrel::canvas::testing

namespace vantrel::canvas::testing {
namespace {

// FreeType refuses glyphs of about 900 pixels and more; such text still draws, measures in
// proportion, and the replay carries on after it.
TEST(CanvasText, VeryLargeTextDrawsAndMeasures) {
  Canvas canvas;
  const TextMeasure small = canvas.measureText("I", "100px DejaVu Sans");
  const TextMeasure large = canvas.measureText("I", "1000px DejaVu Sans");
  // 1000px measures ten times 100px, to within 1, in both width and ascent.
  EXPECT_NEAR(large.width, small.width * 10, 1);
  EXPECT_NEAR(large.ascent, small.ascent * 10, 1);
  // Large glyphs are reached two ways: a 1000px font, or a 20px font under a scale of 50 that save
  // and restore undo again.
  for (const char* how : {"font", "transform"}) {
    Stream s;
    if (std::string(how) == "font") {
      s.op(Op::font, {s.text("1000px DejaVu Sans")}).op(Op::fillText, {s.text("I"), 0, 900});
    } else {
      s.op(Op::save).op(Op::scale, {50, 50}).op(Op::font, {s.text("20px DejaVu Sans")});
      s.op(Op::fillText, {s.text("I"), 0, 18}).op(Op::restore);
    }
    s.op(Op::font, {s.text("1000px DejaVu Sans")});
    s.strokeStyle("red").op(Op::lineWidth, {4}).op(Op::strokeText, {s.text("I"), 600, 900});
    // A blue square drawn after both large texts shows that the replay carried on past them.
    s.fillStyle("blue").fillRect(1000, 1000, 10, 10);
    const int64_t id = canvas.rasterize(0, 1100, 1100, 1, s.view());
    EXPECT_GT(inkIn(canvas, id, 0, 0, 600, 1000), 10000) << how;
    EXPECT_GT(inkIn(canvas, id, 600, 0, 1000, 1000), 1000) << how;  // the outlined I
    EXPECT_TRUE(near(pixelAt(canvas, id, 1005, 1005), kBlue)) << how;
  }
}

}  // namespace
}  // namespace vantrel::canvas::testing
