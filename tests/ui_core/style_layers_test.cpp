// Classes, pressed states and other layers: which one wins, and what switching them
// re-applies on the node and its descendants.
#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "node_context.h"

using cuicore::propId;

namespace {

// Fixture: a parent under a fresh root with one child, for checking what descendants inherit.
class StyleLayersTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    parent_ = createNode(makeRoot(), 0, false);
    child_ = createNode(parent_, 0, false);
    fakehost::clear();
  }
  static float width(CUINodeRef node) { return YGNodeStyleGetWidth(node).value; }

  CUINodeRef parent_ = nullptr;
  CUINodeRef child_ = nullptr;
};

// Fixed names map to fixed layers, and unknown or wrongly cased names fall back to 256. A "$name"
// is allocated once into [272, 60000). setNodeClass("card") enables the "$card" layer, and the
// "pressed" class enables 60268, which the child inherits.
TEST_F(StyleLayersTest, LayerNames) {
  const std::pair<const char*, uint16_t> names[] = {
      {"", 256},           {"onPortrait", 257}, {"onPortait", 257}, {"onLandscape", 258},
      {"onPressed", 60270}, {"onFocused", 60271}, {"$pressed", 60268}, {"$focused", 60269},
      {"hover", 256},      {"OnPressed", 256},
  };
  for (const auto& [name, layer] : names) EXPECT_EQ(getLayer(nullptr, name), layer) << name;
  EXPECT_EQ(getLayer(nullptr, nullptr), 256);
  const uint16_t card = getLayer(parent_, "$card");
  EXPECT_GE(card, 272);
  EXPECT_LT(card, 60000);
  EXPECT_EQ(getLayer(parent_, "$card"), card) << "allocated once";
  EXPECT_NE(getLayer(parent_, "$other"), card);

  setFloatExt(card, parent_, "width", 50);
  setNodeClass(parent_, "card", true);  // the same layer as "$card"
  EXPECT_FLOAT_EQ(width(parent_), 50);

  setFloatExt(60268, child_, "height", 9);
  setNodeClass(parent_, "pressed", true);  // the inherited pressed layer
  EXPECT_FLOAT_EQ(YGNodeStyleGetHeight(child_).value, 9);
}

// A class is active on a node if the node or an ancestor enables it. Turning it off on one side
// leaves it active while the other side still enables it.
TEST_F(StyleLayersTest, ClassesCascadeToDescendants) {
  const uint16_t layer = getLayer(nullptr, "$wide");
  for (CUINodeRef node : {parent_, child_}) {
    setFloatExt(256, node, "width", 10);
    setFloatExt(layer, node, "width", 20);
  }
  EXPECT_FLOAT_EQ(width(child_), 10);

  setNodeClass(parent_, "wide", true);
  EXPECT_FLOAT_EQ(width(parent_), 20);
  EXPECT_FLOAT_EQ(width(child_), 20) << "inherited from the parent";

  setNodeClass(child_, "wide", true);
  setNodeClass(child_, "wide", false);  // the parent still enables it
  EXPECT_FLOAT_EQ(width(child_), 20);

  setNodeClass(child_, "wide", true);
  setNodeClass(parent_, "wide", false);  // the child enables it itself
  EXPECT_FLOAT_EQ(width(parent_), 10);
  EXPECT_FLOAT_EQ(width(child_), 20);
  setNodeClass(child_, "wide", false);
  EXPECT_FLOAT_EQ(width(child_), 10);
}

// Layer 60270 applies only to the pressed node, while 60268 also reaches its descendants. On
// release, the child's height has no holder left and returns to Yoga's auto. Releasing a node that
// is not pressed makes no calls.
TEST_F(StyleLayersTest, PressedStates) {
  setFloatExt(256, parent_, "opacity", 1);
  setFloatExt(60270, parent_, "opacity", 0.5f);  // the node alone
  setFloatExt(256, child_, "width", 10);
  setFloatExt(60270, child_, "width", 30);        // not inherited from the parent
  setFloatExt(60268, child_, "height", 40);       // inherited
  fakehost::clear();

  setNodePressed(parent_, true);
  const auto opacity = fakehost::callsFor(fakehost::Kind::Float, "opacity");
  ASSERT_EQ(opacity.size(), 1u);
  EXPECT_FLOAT_EQ(opacity[0].number, 0.5f);
  EXPECT_FLOAT_EQ(width(child_), 10);
  EXPECT_FLOAT_EQ(YGNodeStyleGetHeight(child_).value, 40);

  setNodePressed(parent_, false);
  EXPECT_EQ(YGNodeStyleGetHeight(child_).unit, YGUnitAuto) << "reset when nothing holds it";
  EXPECT_FLOAT_EQ(fakehost::callsFor(fakehost::Kind::Float, "opacity").back().number, 1);

  fakehost::clear();
  setNodePressed(parent_, false);  // not pressed: nothing changes
  EXPECT_TRUE(fakehost::calls().empty());
}

// Layer 61044 lies outside the class range, so enabling it affects only the parent. Enabling it
// again adds no second entry, and disabling it twice is harmless.
TEST_F(StyleLayersTest, OtherLayersAreTheNodesOwn) {
  setFloatExt(256, parent_, "width", 10);
  setFloatExt(61044, parent_, "width", 70);
  setFloatExt(61044, child_, "width", 80);
  enableNodeLayer(parent_, 61044);
  EXPECT_FLOAT_EQ(width(parent_), 70);
  EXPECT_NE(width(child_), 80) << "outside the class range nothing is inherited";
  enableNodeLayer(parent_, 61044);  // enabling twice changes nothing
  EXPECT_EQ(cuicore::contextOf(parent_)->enabledLayers.size(), 1u);
  disableNodeLayer(parent_, 61044);
  EXPECT_FLOAT_EQ(width(parent_), 10);
  disableNodeLayer(parent_, 61044);
}

// Merging moves the source layer's values onto the target, here overwriting width 10 with 70, and
// disables the source. It leaves no entries behind in the source. Neither merge nor reset applies
// anything to Yoga.
TEST_F(StyleLayersTest, ResetAndMergeReapplyNothing) {
  setFloatExt(256, parent_, "width", 10);
  enableNodeLayer(parent_, 61044);
  setFloatExt(61044, parent_, "width", 70);
  setFloatExt(61044, parent_, "height", 5);
  EXPECT_FLOAT_EQ(width(parent_), 70);

  mergeNodeLayer(parent_, 61044, 256);
  auto& ctx = *cuicore::contextOf(parent_);
  EXPECT_FALSE(cuicore::hasEnabledLayer(ctx, 61044));
  ASSERT_NE(ctx.styles.find(propId("width"), 256), nullptr);
  EXPECT_FLOAT_EQ(std::get<float>(*ctx.styles.find(propId("width"), 256)), 70);
  EXPECT_EQ(ctx.styles.find(propId("height"), 61044), nullptr);

  enableNodeLayer(parent_, 61044);
  setFloatExt(61044, parent_, "width", 90);
  // The reset clears the layer's stored values but keeps it enabled. Yoga still shows 90 because
  // nothing is re-applied.
  resetNodeLayer(parent_, 61044);
  EXPECT_TRUE(cuicore::hasEnabledLayer(ctx, 61044)) << "the layer stays enabled";
  EXPECT_FLOAT_EQ(width(parent_), 90) << "nothing is re-applied";
  EXPECT_EQ(ctx.styles.find(propId("width"), 61044), nullptr);

  // Merging a layer onto itself keeps its values rather than deleting them.
  mergeNodeLayer(parent_, 256, 256);  // onto itself: the values stay
  EXPECT_NE(ctx.styles.find(propId("width"), 256), nullptr);
}

}  // namespace
