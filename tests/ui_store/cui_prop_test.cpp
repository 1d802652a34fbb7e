/*
 * Pins the CuiProp registry. It has sixty cases whose underlying values equal their positions in
 * allCuiProps, and raw names that round-trip through cuiPropFromRawValue. Each case has a dispatch
 * channel and a hostReset flag, counted per channel. Lookup matches names exactly and returns an
 * empty result for any other text.
 */
#include "ui/cui_prop.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(CuiProp, SixtyCasesInFixedOrderWithPerChannelCounts) {
  const auto& all = allCuiProps();
  ASSERT_EQ(all.size(), 60u);
  EXPECT_EQ(rawValue(all.front()), "display");
  EXPECT_EQ(rawValue(all[12]), "color");
  EXPECT_EQ(rawValue(all[26]), "backgroundGradientStr");
  EXPECT_EQ(rawValue(all.back()), "sheetDismissible");
  int floats = 0, colours = 0, texts = 0, resets = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Casting a case to size_t gives its index, so the enum order and the list order must agree.
    EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
    EXPECT_EQ(cuiPropFromRawValue(rawValue(all[i])), all[i]);
    switch (channelOf(all[i])) {
      case CuiChannel::Float: ++floats; break;
      case CuiChannel::UInt: ++colours; break;
      case CuiChannel::String: ++texts; break;
    }
    resets += hostReset(all[i]) ? 1 : 0;
  }
  // The rows: 29 float, 12 colour, 19 string.
  EXPECT_EQ(floats, 29);
  EXPECT_EQ(colours, 12);
  EXPECT_EQ(texts, 19);
  // Six cases carry hostReset; adding, removing or moving a row changes these counts.
  EXPECT_EQ(resets, 6);
}

TEST(CuiProp, LookupIsExactAndKnowsNoAliases) {
  ASSERT_EQ(cuiPropFromRawValue("color"), CuiProp::color);
  EXPECT_EQ(channelOf(CuiProp::color), CuiChannel::UInt);
  EXPECT_TRUE(hostReset(CuiProp::color));
  // Lookup is case-sensitive and knows no aliases; empty and suffixed names find nothing.
  EXPECT_FALSE(cuiPropFromRawValue("Color"));
  EXPECT_FALSE(cuiPropFromRawValue("bgColor"));
  EXPECT_FALSE(cuiPropFromRawValue(""));
  EXPECT_FALSE(cuiPropFromRawValue("colorx"));
  EXPECT_EQ(channelOf(CuiProp::display), CuiChannel::String);
  EXPECT_EQ(channelOf(CuiProp::overflow), CuiChannel::String);
  // fontFamily must be the only string-channel property with hostReset.
  for (CuiProp prop : allCuiProps()) {
    if (channelOf(prop) == CuiChannel::String && hostReset(prop)) {
      EXPECT_EQ(prop, CuiProp::fontFamily);
    }
  }
  EXPECT_EQ(channelName(CuiChannel::Float), "float");
  EXPECT_EQ(channelName(CuiChannel::UInt), "uint");
  EXPECT_EQ(channelName(CuiChannel::String), "string");
}

}  // namespace
}  // namespace vantrel
