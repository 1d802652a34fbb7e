// Every row of the property registry and the alias table, and the hash that keys them.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fnv_hash.h"
#include "prop_registry.h"

namespace {

using cuicore::propId;
using namespace cuiprops;

// One expected registry entry: the name, a kind from 0 to 5, a flag mask, the default number and
// the default text.
struct Row {
  const char* name;
  uint8_t kind;
  uint8_t flags;
  float number;
  const char* text;  // null: none
};

// Short names for flag sets; each LEN row counts toward both the length and the numeric totals
// below.
constexpr uint8_t C = kFlagColor;
constexpr uint8_t LEN = kFlagLength | kFlagNumeric;
constexpr uint8_t NUM = kFlagNumeric;

// Written out independently of the registry source, in the order the rows are listed.
const Row kExpected[] = {
    {"width", 0, 0, 0, nullptr}, {"height", 0, 0, 0, nullptr}, {"minWidth", 0, 0, 0, nullptr},
    {"maxWidth", 0, 0, 0, nullptr}, {"minHeight", 0, 0, 0, nullptr},
    {"maxHeight", 0, 0, 0, nullptr}, {"aspectRatio", 0, 0, 0, nullptr},
    {"flexDirection", 0, 0, 0, nullptr}, {"justifyContent", 0, 0, 0, nullptr},
    {"alignItems", 0, 0, 0, nullptr}, {"alignSelf", 0, 0, 0, nullptr},
    {"flexWrap", 0, 0, 0, nullptr}, {"flexGrow", 0, 0, 0, nullptr},
    {"flexShrink", 0, 0, 0, nullptr}, {"flexBasis", 0, 0, 0, nullptr},
    {"position", 0, 0, 0, nullptr}, {"boxSizing", 0, 0, 0, nullptr}, {"left", 0, 0, 0, nullptr},
    {"top", 0, 0, 0, nullptr}, {"right", 0, 0, 0, nullptr}, {"bottom", 0, 0, 0, nullptr},
    {"start", 0, 0, 0, nullptr}, {"end", 0, 0, 0, nullptr}, {"inset", 0, 0, 0, nullptr},
    {"margin", 0, 0, 0, nullptr}, {"marginTop", 0, 0, 0, nullptr},
    {"marginRight", 0, 0, 0, nullptr}, {"marginBottom", 0, 0, 0, nullptr},
    {"marginLeft", 0, 0, 0, nullptr}, {"marginStart", 0, 0, 0, nullptr},
    {"marginEnd", 0, 0, 0, nullptr}, {"marginHorizontal", 0, 0, 0, nullptr},
    {"marginVertical", 0, 0, 0, nullptr}, {"padding", 0, 0, 0, nullptr},
    {"paddingTop", 0, 0, 0, nullptr}, {"paddingRight", 0, 0, 0, nullptr},
    {"paddingBottom", 0, 0, 0, nullptr}, {"paddingLeft", 0, 0, 0, nullptr},
    {"paddingStart", 0, 0, 0, nullptr}, {"paddingEnd", 0, 0, 0, nullptr},
    {"paddingHorizontal", 0, 0, 0, nullptr}, {"paddingVertical", 0, 0, 0, nullptr},
    {"gap", 0, 0, 0, nullptr}, {"rowGap", 0, 0, 0, nullptr}, {"columnGap", 0, 0, 0, nullptr},
    {"display", 1, 0, 0, "flex"}, {"overflow", 1, 0, 0, "visible"},
    {"scrollDirection", 1, 0, 0, "vertical"}, {"borderWidth", 1, LEN, 0, nullptr},
    {"borderTopWidth", 1, LEN, 0, nullptr}, {"borderRightWidth", 1, LEN, 0, nullptr},
    {"borderBottomWidth", 1, LEN, 0, nullptr}, {"borderLeftWidth", 1, LEN, 0, nullptr},
    {"borderHorizontalWidth", 1, LEN, 0, nullptr}, {"borderVerticalWidth", 1, LEN, 0, nullptr},
    {"borderStartWidth", 1, LEN, 0, nullptr}, {"borderEndWidth", 1, LEN, 0, nullptr},
    {"backgroundColor", 1, C, 0, nullptr}, {"borderColor", 1, C, 0, nullptr},
    {"borderTopColor", 1, C, 0, nullptr}, {"borderRightColor", 1, C, 0, nullptr},
    {"borderBottomColor", 1, C, 0, nullptr}, {"borderLeftColor", 1, C, 0, nullptr},
    {"rippleColor", 1, C, 0, "default"}, {"backgroundImage", 1, 0, 0, ""},
    {"backgroundSize", 1, 0, 0, "cover"}, {"backgroundGradientStr", 1, 0, 0, ""},
    {"borderRadius", 1, LEN, 0, nullptr}, {"borderTopLeftRadius", 1, LEN, 0, nullptr},
    {"borderTopRightRadius", 1, LEN, 0, nullptr}, {"borderBottomRightRadius", 1, LEN, 0, nullptr},
    {"borderBottomLeftRadius", 1, LEN, 0, nullptr}, {"opacity", 1, NUM, 1, nullptr},
    {"pointerEvents", 1, 0, 0, "all"}, {"transform", 1, 0, 0, "identity"},
    {"fontSize", 1, LEN, 14, nullptr}, {"fontWeight", 1, NUM, 400, nullptr},
    {"fontStyle", 1, 0, 0, nullptr}, {"lineHeight", 1, LEN, 0, "normal"},
    {"letterSpacing", 1, LEN, 0, nullptr}, {"textAlign", 1, 0, 0, "start"},
    {"textDecoration", 1, 0, 0, "none"}, {"lineClamp", 1, 0, 0, nullptr},
    {"textOverflow", 1, 0, 0, "ellipsis"}, {"objectFit", 1, 0, 0, "cover"},
    {"placeholder", 1, 0, 0, ""}, {"type", 1, 0, 0, "text"}, {"enterKey", 1, 0, 0, "done"},
    {"autocapitalize", 1, 0, 0, "sentences"}, {"autocorrect", 1, 0, 1, nullptr},
    {"maxLength", 1, 0, 0, nullptr}, {"keyboardShrink", 1, 0, 1, nullptr},
    {"keyboardDismiss", 1, 0, 0, nullptr}, {"keyboardDismissMode", 1, 0, 0, "interactive"},
    {"showScrollbar", 1, 0, 1, nullptr}, {"overscrollMode", 1, 0, 0, "default"},
    {"snap", 1, 0, 0, "none"}, {"sheetDetents", 1, 0, 0, ""}, {"sheetDetent", 1, 0, 0, nullptr},
    {"sheetDismissible", 1, 0, 1, nullptr}, {"color", 2, C, 0, nullptr},
    {"fontFamily", 2, 0, 0, nullptr}, {"tintColor", 3, C, 0, nullptr},
    {"placeholderColor", 3, C, 0, nullptr}, {"refreshControlColor", 3, C, 0, nullptr},
    {"overlayColor", 3, C, 0, nullptr}, {"backgroundGradient", 4, 0, 0, nullptr},
    {"border", 5, 0, 0, nullptr}, {"borderTop", 5, 0, 0, nullptr},
    {"borderRight", 5, 0, 0, nullptr}, {"borderBottom", 5, 0, 0, nullptr},
    {"borderLeft", 5, 0, 0, nullptr}, {"background", 5, 0, 0, nullptr},
    {"flex", 5, 0, 0, nullptr},
};

// Each expected row is looked up by the hash of its name, and every field is compared. The count
// check comes first, so a registry that gains or loses rows fails before the per-row checks.
TEST(PropRegistryTest, EveryRowHasItsKindFlagsAndDefault) {
  ASSERT_EQ(std::size(kExpected), kMetaCount);
  for (const Row& row : kExpected) {
    SCOPED_TRACE(row.name);
    const PropMeta* meta = findMeta(propId(row.name));
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->name, row.name);
    EXPECT_EQ(meta->kind, row.kind);
    EXPECT_EQ(meta->flags, row.flags);
    // An exact float comparison works here because every default in the table is a small integer.
    EXPECT_EQ(meta->defaultNumber, row.number);
    if (row.text) {
      ASSERT_NE(meta->defaultText, nullptr);
      EXPECT_STREQ(meta->defaultText, row.text);
    } else {
      EXPECT_EQ(meta->defaultText, nullptr);
    }
    // An inherited row must carry its own name as the inherit key, and every other kind must carry
    // none.
    if (row.kind == kKindInherited) {
      ASSERT_NE(meta->inheritKey, nullptr);
      EXPECT_STREQ(meta->inheritKey, row.name);
    } else {
      EXPECT_EQ(meta->inheritKey, nullptr);
    }
    // Shorthand expansion lists are checked in ShorthandsExpandInOrder; every other kind must have
    // an empty list.
    if (row.kind != kKindShorthand) {
      EXPECT_EQ(meta->expandCount, 0);
      EXPECT_EQ(meta->expand, nullptr);
    }
  }
}

// Walks kMeta directly. The kinds are used as indexes into perKind, so they must lie in 0..5.
TEST(PropRegistryTest, KindCountsAndSortedIds) {
  size_t perKind[6] = {};
  size_t colors = 0, numeric = 0, lengths = 0;
  for (size_t i = 0; i < kMetaCount; ++i) {
    ++perKind[kMeta[i].kind];
    colors += (kMeta[i].flags & kFlagColor) != 0;
    numeric += (kMeta[i].flags & kFlagNumeric) != 0;
    lengths += (kMeta[i].flags & kFlagLength) != 0;
    // Strictly ascending ids also mean that no two registry names share a hash.
    if (i > 0) {
      EXPECT_LT(kMeta[i - 1].id, kMeta[i].id);
    }
  }
  // The counts sum to 114, the number of rows in kExpected.
  const size_t expected[6] = {45, 55, 2, 4, 1, 7};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(perKind[k], expected[k]) << "kind " << k;
  // Colors: backgroundColor, borderColor, the four side colors, rippleColor, color and the four
  // kind-3 colors make 12. Lengths: nine border widths, five radii, fontSize, lineHeight and
  // letterSpacing make 17. Numeric adds opacity and fontWeight to those, making 19.
  EXPECT_EQ(colors, 12u);
  EXPECT_EQ(numeric, 19u);
  EXPECT_EQ(lengths, 17u);
  EXPECT_EQ(findMeta(propId("customProp")), nullptr);
  // Lookups go by the hash of the exact bytes, so "Width" misses the width row.
  EXPECT_EQ(findMeta(propId("Width")), nullptr) << "letter case matters";
}

// Each shorthand must list its longhand ids in this order, and each longhand must itself be a
// registry row; background's third longhand, backgroundGradient, is the one kind-4 row.
TEST(PropRegistryTest, ShorthandsExpandInOrder) {
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"border", {"borderWidth", "borderColor"}},
      {"borderTop", {"borderTopWidth", "borderTopColor"}},
      {"borderRight", {"borderRightWidth", "borderRightColor"}},
      {"borderBottom", {"borderBottomWidth", "borderBottomColor"}},
      {"borderLeft", {"borderLeftWidth", "borderLeftColor"}},
      {"background", {"backgroundColor", "backgroundImage", "backgroundGradient"}},
      {"flex", {"flexGrow", "flexShrink", "flexBasis"}},
  };
  for (const auto& [name, longhands] : cases) {
    SCOPED_TRACE(name);
    const PropMeta* meta = findMeta(propId(name));
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->expandCount, longhands.size());
    for (size_t i = 0; i < longhands.size(); ++i) {
      EXPECT_EQ(meta->expand[i], propId(longhands[i])) << longhands[i];
      EXPECT_NE(findMeta(meta->expand[i]), nullptr);
    }
  }
}

// resolveAlias maps an alias id to its canonical id and returns canonical and unknown ids
// unchanged, so applying it a second time changes nothing.
TEST(PropRegistryTest, AliasesResolveOnce) {
  const std::pair<const char*, const char*> aliases[] = {
      {"m", "margin"},          {"mt", "marginTop"},         {"mr", "marginRight"},
      {"mb", "marginBottom"},   {"ml", "marginLeft"},        {"mx", "marginHorizontal"},
      {"my", "marginVertical"}, {"p", "padding"},            {"pt", "paddingTop"},
      {"pr", "paddingRight"},   {"pb", "paddingBottom"},     {"pl", "paddingLeft"},
      {"px", "paddingHorizontal"}, {"py", "paddingVertical"}, {"bgColor", "backgroundColor"},
      {"bgImage", "backgroundImage"}, {"bgGradient", "backgroundGradient"},
      {"bgSize", "backgroundSize"},
  };
  // Equal counts plus the per-pair checks tie this list to kAlias.
  ASSERT_EQ(std::size(aliases), kAliasCount);
  for (const auto& [alias, canonical] : aliases) {
    EXPECT_EQ(resolveAlias(propId(alias)), propId(canonical)) << alias;
    EXPECT_EQ(resolveAlias(propId(canonical)), propId(canonical)) << canonical;
  }
  // The alias ids must be strictly ascending, which also rules out two aliases sharing a hash.
  for (size_t i = 1; i < kAliasCount; ++i) EXPECT_LT(kAlias[i - 1].alias, kAlias[i].alias);
  EXPECT_EQ(resolveAlias(propId("customProp")), propId("customProp"));
}

// propId is 32-bit FNV-1a: it starts from the offset basis 0x811C9DC5 (the hash of ""), and for
// each byte it XORs the byte in, then multiplies by the prime 0x01000193.
TEST(PropRegistryTest, IdsAreFnv1aWithSignExtendedBytes) {
  const std::pair<const char*, uint32_t> known[] = {
      {"", 0x811C9DC5u},           {"flexDirection", 0x054C9D07u},
      {"justifyContent", 0x06538BB8u}, {"alignItems", 0xB4EE9BCAu},
      {"background", 0x4BABD89Du}, {"flex", 0xCAE02FF2u},
      {"border", 0x1F523237u},     {"borderRadius", 0x0361B2A5u},
      {"display", 0x4569F715u},    {"rippleColor", 0x41EFB286u},
      {"px", 0x594E66B5u},         {"vmin", 0x99601163u},
      {"safe-top", 0x8CE8DDEEu},   {"transparent", 0xAFE34731u},
  };
  for (const auto& [name, hash] : known) EXPECT_EQ(propId(name), hash) << name;

  // A byte of 0x80 or more is XORed in as 0xFFFFFF80 and up.
  const char high[] = "\xC3\xA9";
  // The expected value is built by hand, one byte per step, each byte widened to its sign-extended
  // 32-bit form.
  uint32_t expected = 0x811C9DC5u;
  expected = (expected ^ 0xFFFFFFC3u) * 0x01000193u;
  expected = (expected ^ 0xFFFFFFA9u) * 0x01000193u;
  // fnv1aCString stops at the terminating NUL, so only the two bytes before it are hashed.
  EXPECT_EQ(cuicore::fnv1aCString(high), expected);
}

}  // namespace
