/*
 * Tests the view hierarchy. Subview order must be mirrored by the order of their layers among the
 * parent's sublayers. Extra sublayers must keep their place, and cycles must be refused. Child
 * frames must follow autoresizing masks when the parent grows. Points are converted through
 * frames, scrolled bounds origins and layer transforms. Attached state is created once per type.
 */
#include "platform/view/view.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace platform::view;

namespace {

// A plain view with the given frame.
std::shared_ptr<View> box(double x, double y, double w, double h) { return View::make(Rect(x, y, w, h)); }

// The subview layers must follow subview order among the parent's sublayers.
void expectLayersFollowSubviews(View& parent) {
  std::vector<Layer*> viewLayers;
  for (const auto& v : parent.subviews()) viewLayers.push_back(&v->layer());
  std::vector<Layer*> fromLayer;
  for (const auto& l : parent.layer().sublayers())
    if (std::find(viewLayers.begin(), viewLayers.end(), l.get()) != viewLayers.end()) fromLayer.push_back(l.get());
  EXPECT_EQ(fromLayer, viewLayers);
}

TEST(ViewTree, InsertAtIndexBelowSiblingRemoveAndRaise) {
  auto root = box(0, 0, 100, 100);
  auto a = box(0, 0, 1, 1), b = box(0, 0, 1, 1), c = box(0, 0, 1, 1), d = box(0, 0, 1, 1);
  root->addSubview(a);
  root->insertSubview(b, 0);    // b below a
  root->insertSubview(c, 99);   // past the end: on top
  // d goes directly under a, giving the order b, d, a, c.
  root->insertSubviewBelow(d, a.get());
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, d, a, c}));
  expectLayersFollowSubviews(*root);

  // Bringing b to the front moves it to the end of the list.
  root->bringSubviewToFront(b.get());
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{d, a, c, b}));
  expectLayersFollowSubviews(*root);

  a->removeFromSuperview();
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(a->layer().superlayer(), nullptr);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{d, c, b}));
  expectLayersFollowSubviews(*root);

  // Moving a view to another parent takes it out of the first.
  auto other = box(0, 0, 10, 10);
  // Adding c to another parent takes it out of root, so root drops from 3 subviews to 2.
  other->addSubview(c);
  EXPECT_EQ(root->subviews().size(), 2u);
  EXPECT_EQ(c->superview(), other.get());
}

TEST(ViewTree, ExtraSublayersKeepTheirPlaceBesideSubviewLayers) {
  auto root = box(0, 0, 100, 100);
  auto extra = Layer::make();
  root->layer().addSublayer(extra);
  auto a = box(0, 0, 1, 1), b = box(0, 0, 1, 1);
  root->addSubview(a);
  root->insertSubview(b, 0);
  expectLayersFollowSubviews(*root);
  // The layer added before any subview stays first, below the subview layers.
  EXPECT_EQ(root->layer().sublayers().front().get(), extra.get());
}

TEST(ViewTree, RefusesCycles) {
  auto root = box(0, 0, 10, 10), child = box(0, 0, 5, 5);
  root->addSubview(child);
  // root is child's ancestor, so this add is ignored and root keeps no superview. The self-add
  // below is ignored the same way.
  child->addSubview(root);
  EXPECT_EQ(root->superview(), nullptr);
  root->addSubview(root);
  EXPECT_EQ(root->subviews().size(), 1u);
}

struct AutoresizeCase {
  unsigned mask;
  Rect before;
  Rect after;  // parent grows from 100×100 to 200×150
};

TEST(ViewTree, AutoresizingFollowsTheSuperview) {
  // The parent gains 100 in width and 50 in height. FlexibleLeftMargin gives all 100 to the left
  // margin: x 10 becomes 110. With top and bottom margins of 20 and 60, the 50 splits as 12.5 and
  // 37.5: y becomes 32.5. Left margin 20 and width 60 split 100 as 25 and 75: x 45, width 135.
  // With flexible width and height and margins of 10, all growth goes to the size: 180 by 130.
  const AutoresizeCase cases[] = {
      {kAutoresizeNone, {10, 10, 20, 20}, {10, 10, 20, 20}},
      {kAutoresizeFlexibleWidth | kAutoresizeFlexibleHeight, {0, 0, 100, 100}, {0, 0, 200, 150}},
      {kAutoresizeFlexibleWidth | kAutoresizeFlexibleHeight, {10, 10, 80, 80}, {10, 10, 180, 130}},
      {kAutoresizeFlexibleLeftMargin, {10, 10, 20, 20}, {110, 10, 20, 20}},
      {kAutoresizeFlexibleTopMargin | kAutoresizeFlexibleBottomMargin, {0, 20, 10, 20}, {0, 32.5, 10, 20}},
      {kAutoresizeFlexibleLeftMargin | kAutoresizeFlexibleWidth, {20, 0, 60, 10}, {45, 0, 135, 10}},
  };
  for (const auto& c : cases) {
    auto parent = box(0, 0, 100, 100);
    auto child = View::make(c.before);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 200, 150));
    EXPECT_EQ(child->frame(), c.after) << "mask " << c.mask;
  }
}

TEST(ViewTree, ConvertsPointsThroughFramesBoundsOriginsAndTransforms) {
  auto root = box(0, 0, 200, 200);
  auto mid = box(50, 40, 100, 100);
  auto leaf = box(10, 10, 20, 20);
  root->addSubview(mid);
  mid->addSubview(leaf);
  // leaf's origin (10, 10) inside mid at (50, 40) lies at (60, 50) in the window.
  EXPECT_EQ(leaf->convertToWindow({0, 0}), (Point{60, 50}));
  // A bounds origin of y 30 shifts mid's content up by 30, so 50 becomes 20.
  mid->setBoundsOrigin({0, 30});  // scrolled down by 30
  EXPECT_EQ(leaf->convertToWindow({0, 0}), (Point{60, 20}));
  EXPECT_EQ(leaf->convertFromWindow({60, 20}), (Point{0, 0}));
  // A half turn about the centre maps the top-left corner to the bottom-right.
  leaf->layer().setTransform(AffineTransform::rotation(std::numbers::pi));
  const Point p = leaf->convertToWindow({0, 0});
  EXPECT_NEAR(p.x, 80, 1e-9);
  EXPECT_NEAR(p.y, 40, 1e-9);
}

TEST(ViewTree, AttachedStateIsMadeOncePerType) {
  // findAttached only looks and returns null until attached<Counter>() first creates the value.
  // Later calls return that same object.
  struct Counter { int value = 0; };
  auto v = View::make();
  EXPECT_EQ(v->findAttached<Counter>(), nullptr);
  v->attached<Counter>().value = 3;
  EXPECT_EQ(v->attached<Counter>().value, 3);
  ASSERT_NE(v->findAttached<Counter>(), nullptr);
}

}  // namespace
