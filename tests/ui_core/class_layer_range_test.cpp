// The class layer range runs out after 59728 names; it has its own process because it uses
// the range up for good.
#include <string>

#include <gtest/gtest.h>

#include "ui_core.h"

namespace {

TEST(ClassLayerRangeTest, ExhaustedRangeFallsBackToTheBaseLayerAndWarns) {
  uint16_t last = 0;
  for (int i = 0; i < 59728; ++i) {
    last = getLayer(nullptr, ("$c" + std::to_string(i)).c_str());
  }
  EXPECT_EQ(last, 59999);
  testing::internal::CaptureStdout();
  EXPECT_EQ(getLayer(nullptr, "$%s-one-too-many"), 256);
  EXPECT_EQ(getLayer(nullptr, "$%s-one-too-many"), 256) << "nothing is remembered";
  EXPECT_EQ(getLayer(nullptr, "$pressed"), 60268) << "the state layers are not classes";
  EXPECT_EQ(getLayer(nullptr, "$c5"), 277) << "known names keep their layers";
  const std::string line =
      "[WARN] getLayer: class layer range exhausted, \"$%s-one-too-many\" falls back to the "
      "default layer\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);

  CUINodeRef root = createNodeRoot(0);
  testing::internal::CaptureStdout();
  setNodeClass(root, "brand-new", true);  // warns and does nothing
  setNodeClass(root, "x%sy%dz", true);     // printed literally, never as a format
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[WARN] getLayer: class layer range exhausted, \"brand-new\" falls back to the "
            "default layer\n"
            "[WARN] getLayer: class layer range exhausted, \"x%sy%dz\" falls back to the "
            "default layer\n");
  freeNode(root);
}

}  // namespace
