// Input built to hurt: every case gives an error or a picture, within the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "svg_test_support.h"
#include "vectorine/svg_renderer.h"

namespace vectorine {
namespace {

std::string repeat(const std::string& piece, int count) {
  std::string out;
  // Reserves the whole length at once, e.g. 5 characters × 100001 for the long path.
  out.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string nested(int depth) {
  // Wraps one rectangle in depth groups, so the depth sets how far the parser must nest.
  return "<svg width='10' height='10'>" + repeat("<g>", depth) + "<rect width='1' height='1'/>" +
         repeat("</g>", depth) + "</svg>";
}

TEST(HostileInput, NestingWithinTheLimitIsDrawn) {
  // Sixty levels are within the nesting limit, so the rectangle is still drawn.
  auto result = SVGParser::parse(nested(60));
  ASSERT_TRUE(result);
  EXPECT_EQ(result.svg->shapes.size(), 1u);
}

TEST(HostileInput, LimitsGiveParseFailed) {
  std::string manyAttributes = "<svg width='10' height='10'><rect width='1' height='1'";
  for (int i = 0; i < 300; ++i) manyAttributes += " data-a" + std::to_string(i) + "='1'";
  manyAttributes += "/></svg>";
  const std::string longPath =
      "<svg width='10' height='10'><path d='M0 0" + repeat(" L1 1", 100001) + "'/></svg>";
  const std::string manyPoints =
      "<svg width='10' height='10'>" + repeat("<path d='M0 0" + repeat(" L1 1", 5000) + "'/>", 70) +
      "</svg>";
  const std::string manyElements =
      "<svg width='10' height='10'>" + repeat("<g/>", 50001) + "</svg>";
  // 9u << 20 is 9437184 spaces, about 9 MiB of input.
  const std::string oversized = "<svg>" + std::string(9u << 20, ' ') + "</svg>";
  const struct {
    const char* name;
    const std::string& svg;
  } cases[] = {{"deep nesting", nested(100)}, {"very deep nesting", nested(20000)},
               {"attributes", manyAttributes}, {"path commands", longPath},
               {"document points", manyPoints}, {"elements", manyElements},
               {"input size", oversized}};
  // Each case is over one limit: 100 or 20000 levels of nesting, 300 attributes on one element,
  // 100001 line commands, 350070 points, 50001 elements, or 9 MiB of input. Each must end with
  // parseFailed or with no shapes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = SVGParser::parse(c.svg);
    // libxml2 may already give up on extreme nesting; an empty picture is as good.
    if (result) {
      EXPECT_TRUE(result.svg->shapes.empty());
    } else {
      EXPECT_EQ(result.error, SVGParseError::parseFailed);
    }
  }
}

TEST(HostileInput, BadNumbersAreIgnoredValues) {
  // Of seven elements only four become shapes. Shape 1 is the path, cut at 1e400; shape 2 is the
  // polygon, cut at nan and closed; shape 3 is the stroked rectangle.
  const ParsedSVG svg = testing::parseOrFail(
      "<svg width='1e999' height='99999999'>"
      "<rect width='NaN' height='5'/><rect width='inf' height='5'/>"
      "<rect x='1e308' width='5' height='5'/>"
      "<path d='M0 0 L5 5 L1e400 3 L6 6'/>"
      "<polygon points='0,0 5,0 nan,5 0,5'/>"
      "<circle r='3' cx='2' cy='2' transform='scale(1e6) scale(1e6)'/>"
      "<rect width='2' height='2' stroke='red' stroke-width='1e30'/></svg>");
  // Width and height beyond the limit are ignored: the size comes from the drawing.
  EXPECT_LE(svg.size.width, 10);
  EXPECT_LE(svg.size.height, 10);
  // The circle scaled far beyond any picture is dropped.
  ASSERT_EQ(svg.shapes.size(), 4u);
  // The path keeps only the segment to (5, 5) that comes before 1e400.
  EXPECT_EQ(svg.shapes[1].subpaths[0].curves.size(), 1u);  // path stops at the bad number
  // The polygon keeps the points (0,0) and (5,0); the edge between them plus the closing edge make
  // two curves.
  EXPECT_EQ(svg.shapes[2].subpaths[0].curves.size(), 2u);  // points stop at the bad number
  for (const auto& shape : svg.shapes) {
    for (const auto& sp : shape.subpaths) {
      EXPECT_TRUE(std::isfinite(sp.start.x) && std::isfinite(sp.start.y));
      EXPECT_LT(std::fabs(sp.start.x), 1e13);
    }
  }
  // The stroke width of 1e30 is not kept, and the default width of 1 is used instead.
  EXPECT_FLOAT_EQ(svg.shapes[3].strokeWidth, 1);
  // The picture that remains must still render at 32 × 32.
  auto image = SVGRenderer(svg).renderToImage({32, 32}, 1, std::nullopt);
  EXPECT_TRUE(image.has_value());
}

TEST(HostileInput, HugeSizesRenderNothingButDoNotFail) {
  const ParsedSVG svg = testing::parseOrFail("<svg width='9000000' height='9000000'><rect width='9000000' height='9000000'/></svg>");
  // A 9000000 × 9000000 picture parses and keeps its size, but rendering at that size gives no
  // image, while a 16 × 16 render still works.
  EXPECT_EQ(svg.size, (SVGSize{9000000, 9000000}));
  const SVGRenderer renderer(svg);
  EXPECT_FALSE(renderer.renderToImage(svg.size, 1, std::nullopt).has_value());
  EXPECT_TRUE(renderer.renderToImage({16, 16}, 1, std::nullopt).has_value());
}

TEST(HostileInput, ExtremeViewBoxAspectFails) {
  // A viewBox 0.001 wide and 1000000 tall is rejected as a whole.
  EXPECT_FALSE(SVGParser::parse("<svg width='1000000' viewBox='0 0 0.001 1000000'/>"));
}

TEST(HostileInput, TruncatedFilesKeepWhatWasRead) {
  const std::string full =
      "<svg width='10' height='10'><rect width='5' height='5' fill='red'/><path d='M0 0 L5 5 L9 9'/></svg>";
  // Every prefix of the file either fails with parseFailed or parses with no more than the file's
  // two shapes.
  for (std::size_t cut = 1; cut < full.size(); ++cut) {
    auto result = SVGParser::parse(std::string_view(full).substr(0, cut));
    ASSERT_TRUE(result || result.error == SVGParseError::parseFailed);
    if (result) {
      EXPECT_LE(result.svg->shapes.size(), 2u);
    }
  }
  // Cutting just before "L9" leaves the rectangle complete, so at least one shape is kept.
  auto partial = SVGParser::parse(std::string_view(full).substr(0, full.find("L9")));
  ASSERT_TRUE(partial);
  EXPECT_GE(partial.svg->shapes.size(), 1u);
}

TEST(HostileInput, EntityExpansionIsBounded) {
  // l0 is 15 characters, and each later entity repeats the one before ten times, so l11 would
  // expand to 15 × 10^11 characters. It is used in an attribute and in style text.
  std::string doctype = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY l0 'lollollollollol'>";
  for (int i = 1; i < 12; ++i) {
    doctype += "<!ENTITY l" + std::to_string(i) + " '" +
               repeat("&l" + std::to_string(i - 1) + ";", 10) + "'>";
  }
  doctype += "]>";
  for (const std::string& body :
       {std::string("<svg width='10' height='10'><rect width='5' height='5' fill='&l11;'/></svg>"),
        std::string("<svg width='10' height='10'><style>&l11;</style><rect width='5' height='5'/></svg>")}) {
    auto result = SVGParser::parse(doctype + body);
    // The parse may fail; if it succeeds, it must have kept at most the single rectangle.
    if (result) {
      EXPECT_LE(result.svg->shapes.size(), 1u);
    }
  }
}

TEST(HostileInput, InternalEntitiesOfEditorsWork) {
  // Internal entities for the namespace and a colour are expanded, so the rectangle comes out red.
  const ParsedSVG svg = testing::parseOrFail(
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>"
      "<!ENTITY red '#ff0000'>]><svg xmlns='&ns_svg;' width='10' height='10'>"
      "<rect width='5' height='5' fill='&red;'/></svg>");
  ASSERT_EQ(svg.shapes.size(), 1u);
  testing::expectColor(svg.shapes[0].fill, 1, 0, 0, 1);
}

TEST(HostileInput, ExternalEntitiesAreNotRead) {
  const ParsedSVG svg = testing::parseOrFail(
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ext SYSTEM 'file:///etc/hostname'>]>"
      "<svg width='10' height='10'><style>&ext;</style><rect width='5' height='5' class='x'/></svg>");
  ASSERT_EQ(svg.shapes.size(), 1u);
  testing::expectColor(svg.shapes[0].fill, 0, 0, 0, 1);
}

TEST(HostileInput, ManyClassesAndRulesStayBounded) {
  std::string rules;
  // 5000 copies of the same rule and 1000 class tokens on one element must parse and still give
  // red.
  for (int i = 0; i < 5000; ++i) rules += ".c{fill:red}";
  const std::string svg = "<svg width='10' height='10'><style>" + rules + "</style><rect class='" +
                          repeat("c ", 1000) + "' width='1' height='1'/></svg>";
  auto result = SVGParser::parse(svg);
  ASSERT_TRUE(result);
  testing::expectColor(result.svg->shapes[0].fill, 1, 0, 0, 1);
}

}  // namespace
}  // namespace vectorine
