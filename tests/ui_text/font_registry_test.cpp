// Registering font bytes and looking faces up by family, weight and style.

#include "font_fixtures.h"

#include "ui/fonts/default_font_configuration.h"
#include "ui/fonts/font_registry.h"

#include <fontconfig/fontconfig.h>

#include <pango/pango.h>

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

// italic is true for any style other than normal, so oblique counts too.
struct Looked {
  std::string family;
  int weight;
  bool italic;
};

Looked describe(const canvas::FontDescriptionPtr& font) {
  // A description without a family gives an empty string.
  const char* family = pango_font_description_get_family(font.get());
  return {family ? family : "", static_cast<int>(pango_font_description_get_weight(font.get())),
          pango_font_description_get_style(font.get()) != PANGO_STYLE_NORMAL};
}

class FontRegistryTest : public ::testing::Test {
 protected:
  // Loads three DejaVu faces and skips the test if any of them is missing. Each test registers
  // under its own family name.
  void SetUp() override {
    regular = dejaVuFile("DejaVuSans.ttf");
    bold = dejaVuFile("DejaVuSans-Bold.ttf");
    oblique = dejaVuFile("DejaVuSans-Oblique.ttf");
    if (!regular || !bold || !oblique) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  FontManager& fonts = FontManager::shared();
  std::optional<std::vector<std::uint8_t>> regular, bold, oblique;
};

TEST_F(FontRegistryTest, FaceKeys) {
  // A key has the form family|weight|style, where style 2 is the italic used below.
  EXPECT_EQ(FontManager::key("Brand", 700, 2), "Brand|700|2");
  EXPECT_EQ(FontManager::key("Brand", 400, 0), "Brand|400|0");
}

TEST_F(FontRegistryTest, BoldThenRegularFaces) {
  ASSERT_TRUE(fonts.registerFont("KeysBrand", 700.0, std::nullopt, *bold));
  ASSERT_TRUE(fonts.registerFont("KeysBrand", 400.0, std::nullopt, *regular));
  Looked boldFace = describe(fonts.font("KeysBrand", 700, 0, 14));
  EXPECT_EQ(boldFace.family, "DejaVu Sans");
  EXPECT_EQ(boldFace.weight, 700) << "the face key of weight 700";
  // There is no 500 face, so the lookup falls back to the face registered last, weight 400. A
  // lookup by the bare family also gives that face.
  Looked medium = describe(fonts.font("KeysBrand", 500, 0, 14));
  EXPECT_EQ(medium.weight, 400) << "no 500 face: the face registered last";
  ASSERT_TRUE(fonts.entry("KeysBrand"));
  EXPECT_EQ(fonts.entry("KeysBrand")->weight, 400);
}

TEST_F(FontRegistryTest, RegisteringTwiceSucceedsAndKeepsTheEntries) {
  ASSERT_TRUE(fonts.registerFont("Twice", 700.0, std::nullopt, *bold));
  const auto first = fonts.entry("Twice|700|0");
  // Registering the same bytes under the same key again still succeeds and leaves an equal entry.
  ASSERT_TRUE(fonts.registerFont("Twice", 700.0, std::nullopt, *bold));
  const auto second = fonts.entry("Twice|700|0");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->family, second->family);
  EXPECT_EQ(first->weight, second->weight);
}

TEST_F(FontRegistryTest, DefaultsForWeightAndStyle) {
  // A missing weight becomes 400. Only the lowercase "italic" gives style 2; "Italic" is stored as
  // upright, 0.
  ASSERT_TRUE(fonts.registerFont("Plain", std::nullopt, std::string("Italic"), *regular));
  EXPECT_TRUE(fonts.entry("Plain|400|0")) << "no weight files under 400; a capital I is upright";
  EXPECT_FALSE(fonts.entry("Plain|400|2"));
  ASSERT_TRUE(fonts.registerFont("Slanted", 400.0, std::string("italic"), *oblique));
  EXPECT_TRUE(fonts.entry("Slanted|400|2"));
  EXPECT_TRUE(describe(fonts.font("Slanted", 400, 2, 12)).italic);
}

TEST_F(FontRegistryTest, WeightsThatAreNotFiniteAreIgnoredOthersClamped) {
  // A NaN weight falls back to 400, 5000 is clamped to 1000, and -3 is clamped to 1.
  ASSERT_TRUE(fonts.registerFont("OddWeights", std::numeric_limits<double>::quiet_NaN(), std::nullopt, *regular));
  EXPECT_TRUE(fonts.entry("OddWeights|400|0"));
  ASSERT_TRUE(fonts.registerFont("OddWeights", 5000.0, std::nullopt, *bold));
  EXPECT_TRUE(fonts.entry("OddWeights|1000|0"));
  ASSERT_TRUE(fonts.registerFont("OddWeights", -3.0, std::nullopt, *bold));
  EXPECT_TRUE(fonts.entry("OddWeights|1|0"));
}

TEST_F(FontRegistryTest, BytesThatAreNoFontRecordNothing) {
  // Neither 200 bytes of 0x41 nor an empty buffer registers a face, and nothing is recorded under
  // the family or the key.
  const std::vector<std::uint8_t> junk(200, 0x41);
  EXPECT_FALSE(fonts.registerFont("Junk", 400.0, std::nullopt, junk));
  EXPECT_FALSE(fonts.registerFont("Junk", 400.0, std::nullopt, {}));
  EXPECT_FALSE(fonts.entry("Junk"));
  EXPECT_FALSE(fonts.entry("Junk|400|0"));
}

TEST_F(FontRegistryTest, UnknownFamiliesAndHeavyWeightsGiveTheSystemFont) {
  // An unknown family falls back to "Sans". Weight 700 is kept there, while 800 and 900 come back
  // as 400. No family with weight 300 keeps 300.
  Looked unknown = describe(fonts.font("No Such Family Anywhere", 700, 0, 14));
  EXPECT_EQ(unknown.family, "Sans");
  EXPECT_EQ(unknown.weight, 700);
  EXPECT_EQ(describe(fonts.font("No Such Family Anywhere", 800, 0, 14)).weight, 400);
  EXPECT_EQ(describe(fonts.font("No Such Family Anywhere", 900, 0, 14)).weight, 400);
  EXPECT_EQ(describe(fonts.font(std::nullopt, 300, 0, 14)).weight, 300);
  EXPECT_EQ(describe(fonts.font("DejaVu Serif", 400, 0, 14)).family, "DejaVu Serif") << "a family the system knows";
}

TEST_F(FontRegistryTest, SameStyleIsPreferredWhenTheWeightIsMissing) {
  ASSERT_TRUE(fonts.registerFont("Styled", 400.0, std::string("italic"), *oblique));
  ASSERT_TRUE(fonts.registerFont("Styled", 700.0, std::nullopt, *bold));
  // Asking for 500 italic picks the italic 400 face over the bold one registered last, while 500
  // upright picks the 700 face.
  Looked italic = describe(fonts.font("Styled", 500, 2, 14));
  EXPECT_TRUE(italic.italic) << "the italic face, not the bold one registered last";
  EXPECT_EQ(italic.weight, 400);
  Looked upright = describe(fonts.font("Styled", 500, 0, 14));
  EXPECT_EQ(upright.weight, 700);
  EXPECT_FALSE(upright.italic);
}

TEST_F(FontRegistryTest, Italicized) {
  ASSERT_TRUE(fonts.registerFont("UprightOnly", 400.0, std::nullopt, *regular));
  // italicized also works on faces the system supplies, not only on registered ones.
  auto serif = fonts.font("DejaVu Serif", 400, 0, 14);
  EXPECT_TRUE(describe(fonts.italicized(serif)).italic);
  auto mono = fonts.font("DejaVu Sans Mono", 400, 0, 14);
  EXPECT_TRUE(describe(fonts.italicized(mono)).italic);
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

std::string matchedFamily(const char* asked) {
  // Resolves a name the way fontconfig does, applying config and default substitution before
  // matching. It returns an empty string when there is no match and destroys both patterns.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(asked));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

TEST(DefaultFontTest, TheSystemFontIsDejaVuSans) {
  if (!dejaVuFile("DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // The shared registry is created before asking for the deterministic default. After that, Sans,
  // sans-serif and system-ui all resolve to DejaVu Sans.
  FontManager::shared();
  EXPECT_TRUE(useDeterministicDefaultFont());
  EXPECT_EQ(matchedFamily("Sans"), "DejaVu Sans");
  EXPECT_EQ(matchedFamily("sans-serif"), "DejaVu Sans");
  EXPECT_EQ(matchedFamily("system-ui"), "DejaVu Sans");
}

}  // namespace
}  // namespace vantrel::testing
