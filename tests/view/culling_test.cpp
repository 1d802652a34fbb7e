// The compositor skips subtrees that lie outside what their clip lets show. Each case builds a
// tree where something reaches into view from a layer that is itself out of view (a sublayer
// outside its superlayer's bounds, a zero-size layer, a transform, an opacity group), then changes
// it step by step: a compositor kept across the steps (partial redraws, remembered extents) must
// show every pixel a compositor that walks every layer shows when drawing afresh.

#include "pixel_support.h"

#include "platform/view/compositor.h"
#include "platform/view/layer.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform::view;

namespace {

constexpr Size kSurface{100, 60};
const Color kRed = Color::rgba(1, 0, 0);

std::shared_ptr<Layer> box(Rect frame, std::optional<Color> color = std::nullopt) {
  auto layer = Layer::make();
  layer->setFrame(frame);
  layer->setBackgroundColor(color);
  return layer;
}

struct Step {
  std::string what;
  std::function<void()> change;
  Point red;  // a point where the change leaves something red in view
};

struct Case {
  std::string name;
  double scale = 1;
  std::shared_ptr<Layer> root;
  std::vector<Step> steps;
};

int differingPixels(const Image& a, const Image& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.pixel(x, y) == b.pixel(x, y))) ++differing;
  return differing;
}

// A white root masking to the surface, with `tree` in it.
std::shared_ptr<Layer> rootWith(const std::shared_ptr<Layer>& tree) {
  auto root = box({0, 0, kSurface.width, kSurface.height}, Color::white());
  root->setMasksToBounds(true);
  root->addSublayer(tree);
  return root;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    // Far up and left, not masking: its sublayer sits in view.
    auto parent = box({-300, -300, 20, 20}, Color::rgba(0, 0, 1));
    auto child = box({310, 310, 30, 20}, kRed);
    parent->addSublayer(child);
    all.push_back({"sublayer outside its superlayer's bounds", 1, rootWith(parent),
                   {{"first frame", [] {}, {20, 20}},
                    {"superlayer moves", [=] { parent->setFrame({-302, -300, 20, 20}); }, {20, 20}},
                    {"sublayer moves", [=] { child->setFrame({350, 330, 30, 20}); }, {50, 40}},
                    {"superlayer scrolls", [=] { parent->setBoundsOrigin({20, 10}); }, {30, 30}}}});
  }
  {
    // A zero-size layer out of view, whose sublayer is in view.
    auto empty = box({200, 200, 0, 0});
    auto child = box({-180, -180, 30, 20}, kRed);
    empty->addSublayer(child);
    all.push_back({"zero-size layer with sublayers", 1, rootWith(empty),
                   {{"first frame", [] {}, {25, 25}},
                    {"sublayer grows", [=] { child->setFrame({-180, -180, 60, 20}); }, {75, 25}}}});
  }
  {
    // Its frame lies right of the surface; a translation or a scale about its centre brings it in.
    auto moved = box({150, 20, 20, 20}, kRed);
    moved->setTransform(AffineTransform::translation(-120, 0));
    auto scaled = box({110, 40, 10, 10}, Color::rgba(0, 0.5, 0));
    auto holder = box({0, 0, 0, 0});
    holder->addSublayer(moved);
    holder->addSublayer(scaled);
    all.push_back({"transforms", 1, rootWith(holder),
                   {{"first frame", [] {}, {40, 30}},
                    {"scaled in", [=] { scaled->setTransform(AffineTransform::scale(8, 8)); }, {40, 30}},
                    {"turned", [=] { moved->setTransform(AffineTransform::translation(-120, 0).concatenatedAfter(
                                         AffineTransform::rotation(0.5))); },
                     {-1, -1}}}});
  }
  {
    // Extents remembered from the first frame must not hide what comes or moves in later.
    auto parent = box({-200, 0, 10, 10});
    auto hidden = box({0, 0, 5, 5});
    auto hiddenChild = box({210, 5, 10, 10}, kRed);
    hidden->addSublayer(hiddenChild);
    hidden->setHidden(true);
    auto far = box({400, 0, 10, 10}, kRed);
    parent->addSublayer(hidden);
    parent->addSublayer(far);
    auto added = box({250, 30, 10, 10}, kRed);
    // Wholly out of view, two levels deep.
    auto below = box({0, 100, 10, 10});
    auto middle = box({0, 0, 5, 5});
    auto deep = box({0, 0, 5, 5}, kRed);
    middle->addSublayer(deep);
    below->addSublayer(middle);
    auto root = rootWith(parent);
    root->addSublayer(below);
    all.push_back({"changes below a remembered extent", 1, root,
                   {{"first frame", [] {}, {-1, -1}},
                    {"far sublayer moves in", [=] { far->setFrame({270, 0, 10, 10}); }, {75, 5}},
                    {"sublayer added", [=] { parent->addSublayer(added); }, {55, 35}},
                    {"deeper sublayer moves while hidden", [=] { hiddenChild->setFrame({230, 40, 10, 10}); },
                     {55, 35}},
                    {"shown again", [=] { hidden->setHidden(false); }, {35, 45}},
                    {"deeper sublayer added", [=] { added->addSublayer(box({-30, 10, 10, 10}, kRed)); }, {25, 45}},
                    {"removed", [=] { far->removeFromSuperlayer(); }, {55, 35}},
                    {"deep sublayer moves in", [=] { deep->setFrame({80, -55, 10, 10}); }, {85, 50}}}});
  }
  {
    // An opacity group and a border, at a fractional position on a doubled surface.
    auto group = box({-80.3, 10.6, 10, 10});
    group->setOpacity(0.5);
    auto framed = box({84.1, 5.2, 20.4, 20.4}, kRed);
    framed->setBorderWidth(3);
    framed->setBorderColor(Color::rgba(0, 0, 0));
    framed->setCornerRadius(4);
    group->addSublayer(framed);
    auto sliver = box({-9.8, 40, 10, 10}, kRed);
    auto holder = box({0, 0, 0, 0});
    holder->addSublayer(group);
    holder->addSublayer(sliver);
    all.push_back({"opacity, border and fractions", 2, rootWith(holder),
                   {{"first frame", [] {}, {-1, -1}},
                    {"sliver one pixel in", [=] { sliver->setFrame({-9.6, 40, 10, 10}); }, {-1, -1}},
                    {"border grows", [=] { framed->setBorderWidth(6); }, {-1, -1}}}});
  }
  {
    // Rows scrolled in and out of a masking scroller.
    auto scroller = box({10, 5, 80, 50}, Color::rgba(0.9, 0.9, 0.9));
    scroller->setMasksToBounds(true);
    for (int i = 0; i < 200; ++i) {
      auto row = box({0, double(i) * 10, 80, 10}, i % 2 ? kRed : Color::rgba(0, 0, 1));
      row->addSublayer(box({70, 3, 20, 4}, Color::rgba(0, 1, 0)));  // reaches out of the row, clipped
      scroller->addSublayer(row);
    }
    Case scroll{"scrolled rows", 1, rootWith(scroller), {{"first frame", [] {}, {20, 20}}}};
    for (int i = 1; i <= 12; ++i) {
      scroll.steps.push_back({"scrolled by " + std::to_string(i * 7),
                              [=] { scroller->setBoundsOrigin({0, double(i) * 7 * (i % 3 ? 1 : 5)}); },
                              {-1, -1}});
    }
    all.push_back(std::move(scroll));
  }
  return all;
}

TEST(Culling, SkippedSubtreesNeverHideWhatAFullWalkDraws) {
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Compositor kept;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.what);
      step.change();
      const Image shown = kept.compose(*c.root, kSurface, c.scale).copy();
      Compositor everything;
      everything.setCullsClippedLayers(false);
      const Image& reference = everything.compose(*c.root, kSurface, c.scale);
      if (step.red.x >= 0) {
        EXPECT_TRUE(viewtest::pixelNear(reference, int(step.red.x * c.scale), int(step.red.y * c.scale), 255, 0, 0))
            << "the case shows what it means to";
      }
      EXPECT_EQ(differingPixels(shown, reference), 0);
    }
  }
}

// Rows far out of a scroller's view are not even looked at.
TEST(Culling, RowsOutOfViewAreNotWalked) {
  auto scroller = box({0, 0, 100, 60});
  scroller->setMasksToBounds(true);
  for (int i = 0; i < 1000; ++i) {
    auto row = box({0, double(i) * 10, 100, 10}, Color::rgba(0, 0, i % 2));
    row->addSublayer(box({5, 2, 50, 6}, kRed));
    scroller->addSublayer(row);
  }
  auto root = rootWith(scroller);
  Compositor compositor;
  for (double y : {0.0, 5000.0, 9940.0, 20.0}) {
    scroller->setBoundsOrigin({0, y});
    compositor.compose(*root, kSurface);
    // The root and the scroller, every row's layer once, the rows in view (seven at most, with the
    // one touching the grown clip) and their sublayers.
    EXPECT_LE(compositor.lastStats().layersWalked, 2 + 1000 + 2 * 8) << y;
  }
}

}  // namespace
