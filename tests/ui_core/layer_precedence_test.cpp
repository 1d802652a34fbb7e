// Which layer wins across the inline style, orientation, classes, pressed states and the
// animation layer, on a tree of three levels, and exactly what the host receives after each
// enable, disable, reset, merge and orientation flip.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"

using fakehost::Kind;

namespace {

class LayerPrecedenceTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();  // leaves the condition landscape
    top_ = makeRoot();
    mid_ = createNode(top_, 0, false);
    leaf_ = createNode(mid_, 0, false);
  }

  // The opacity values the host received since the last call, with the node that got each.
  std::vector<std::pair<std::string, float>> received() {
    std::vector<std::pair<std::string, float>> out;
    for (const fakehost::Call& call : fakehost::callsFor(Kind::Float, "opacity")) {
      const char* name = call.node == top_ ? "top" : call.node == mid_ ? "mid" : "leaf";
      out.emplace_back(name, call.number);
    }
    fakehost::clear();
    return out;
  }

  CUINodeRef top_ = nullptr;
  CUINodeRef mid_ = nullptr;
  CUINodeRef leaf_ = nullptr;
};

TEST_F(LayerPrecedenceTest, HostValuesAfterEachSwitch) {
  // Classes rank by first use: "first" gets the lower layer, whatever order they are enabled.
  const uint16_t first = getLayer(nullptr, "$precedenceFirst");
  const uint16_t second = getLayer(nullptr, "$precedenceSecond");
  ASSERT_LT(first, second);
  setFloatExt(256, leaf_, "opacity", 0.1f);
  setFloatExt(258, leaf_, "opacity", 0.2f);
  setFloatExt(first, leaf_, "opacity", 0.3f);
  setFloatExt(second, leaf_, "opacity", 0.4f);
  setFloatExt(60268, leaf_, "opacity", 0.5f);  // pressed, inherited
  setFloatExt(60270, leaf_, "opacity", 0.6f);  // pressed, the node alone
  setFloatExt(61044, leaf_, "opacity", 0.7f);  // animation
  setFloatExt(256, mid_, "opacity", 0.11f);
  setFloatExt(first, mid_, "opacity", 0.31f);
  using Received = std::vector<std::pair<std::string, float>>;
  EXPECT_EQ(received(), (Received{{"leaf", 0.1f}, {"leaf", 0.2f}, {"mid", 0.11f}}))
      << "only values on winning layers are applied as they are stored";

  const struct {
    const char* step;
    std::function<void()> act;
    Received expected;
  } steps[] = {
      {"flip to portrait", [] { setConditionValue(nullptr, 300, 400); }, {{"leaf", 0.1f}}},
      {"second class on the leaf", [&] { setNodeClass(leaf_, "precedenceSecond", true); },
       {{"leaf", 0.4f}}},
      // The cascade reaches mid and leaf; the leaf re-resolves but its later class still wins.
      {"first class on the top", [&] { setNodeClass(top_, "precedenceFirst", true); },
       {{"mid", 0.31f}, {"leaf", 0.4f}}},
      {"flip to landscape: a class beats the orientation",
       [] { setConditionValue(nullptr, 400, 300); }, {{"leaf", 0.4f}}},
      {"mid pressed: inherited by the leaf", [&] { setNodePressed(mid_, true); },
       {{"leaf", 0.5f}}},
      {"leaf pressed: its own layer", [&] { setNodePressed(leaf_, true); }, {{"leaf", 0.6f}}},
      {"mid released: the leaf holds the inherited layer itself",
       [&] { setNodePressed(mid_, false); }, {}},
      // Its own layer goes first, then the inherited one: two values in turn.
      {"leaf released", [&] { setNodePressed(leaf_, false); }, {{"leaf", 0.5f}, {"leaf", 0.4f}}},
      {"first class off the top", [&] { setNodeClass(top_, "precedenceFirst", false); },
       {{"mid", 0.11f}, {"leaf", 0.4f}}},
      {"reset the second class's values", [&] { resetNodeLayer(leaf_, second); }, {}},
      // Nothing holds a value on that layer any more, so nothing is re-resolved: the host
      // keeps showing the old value until something else re-resolves the leaf.
      {"second class off the leaf", [&] { setNodeClass(leaf_, "precedenceSecond", false); },
       {}},
      {"flip to portrait", [] { setConditionValue(nullptr, 300, 400); }, {{"leaf", 0.1f}}},
      {"animation layer on", [&] { enableNodeLayer(leaf_, 61044); }, {{"leaf", 0.7f}}},
      {"animation merged into the inline style", [&] { mergeNodeLayer(leaf_, 61044, 256); },
       {}},
      {"flip to landscape", [] { setConditionValue(nullptr, 400, 300); }, {{"leaf", 0.2f}}},
      {"flip to portrait: the merged value", [] { setConditionValue(nullptr, 300, 400); },
       {{"leaf", 0.7f}}},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(received(), step.expected) << step.step;
  }
}

// A class on the top of three levels shows on every level below that does not switch it
// itself; switching it off on the middle level changes nothing while the top holds it.
TEST_F(LayerPrecedenceTest, ClassesCascadeThroughThreeLevels) {
  CUINodeRef bottom = createNode(leaf_, 0, false);
  const uint16_t layer = getLayer(nullptr, "$threeLevels");
  for (CUINodeRef node : {top_, mid_, leaf_, bottom}) {
    setFloatExt(256, node, "opacity", 1);
    setFloatExt(layer, node, "opacity", 0.5f);
  }
  fakehost::clear();
  setNodeClass(top_, "threeLevels", true);
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "opacity").size(), 4u);
  for (const fakehost::Call& call : fakehost::callsFor(Kind::Float, "opacity")) {
    EXPECT_FLOAT_EQ(call.number, 0.5f);
  }

  setNodeClass(mid_, "threeLevels", true);
  fakehost::clear();
  setNodeClass(top_, "threeLevels", false);  // mid and below keep it through mid
  auto calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].node, top_);
  EXPECT_FLOAT_EQ(calls[0].number, 1);

  fakehost::clear();
  setNodeClass(mid_, "threeLevels", false);
  calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].node, mid_);
  EXPECT_EQ(calls[1].node, leaf_);
  EXPECT_EQ(calls[2].node, bottom);
  for (const fakehost::Call& call : calls) EXPECT_FLOAT_EQ(call.number, 1);
}

// The orientation layer that is not current shows only where a node enables it itself, and
// then only on that node.
TEST_F(LayerPrecedenceTest, AnOrientationLayerEnabledByHand) {
  setFloatExt(256, mid_, "opacity", 1);
  setFloatExt(257, mid_, "opacity", 0.25f);
  setFloatExt(257, leaf_, "opacity", 0.75f);
  fakehost::clear();
  enableNodeLayer(mid_, 257);
  auto calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].node, mid_);
  EXPECT_FLOAT_EQ(calls[0].number, 0.25f);
  fakehost::clear();
  disableNodeLayer(mid_, 257);
  calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].number, 1);
}

}  // namespace
