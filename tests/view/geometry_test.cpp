/*
 * Unit tests for the geometry value types: rectangle union, intersection and integral rounding,
 * affine transform composition, inversion and rect mapping, decomposition round trips, and
 * interpolation of transforms and rects. Transform results are checked field by field within a
 * small tolerance, because trigonometry and inversion leave rounding error that exact equality
 * would reject.
 */
#include "platform/view/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace platform::view;

namespace {

// All six matrix fields must agree within 1e-9. Exact equality fails after rotations and
// inversions.
void expectTransformNear(const AffineTransform& a, const AffineTransform& b) {
  EXPECT_NEAR(a.a, b.a, 1e-9);
  EXPECT_NEAR(a.b, b.b, 1e-9);
  EXPECT_NEAR(a.c, b.c, 1e-9);
  EXPECT_NEAR(a.d, b.d, 1e-9);
  EXPECT_NEAR(a.tx, b.tx, 1e-9);
  EXPECT_NEAR(a.ty, b.ty, 1e-9);
}

TEST(Geometry, RectUnionIgnoresEmptyAndIntersectionClips) {
  const Rect a(0, 0, 10, 10), b(5, 5, 10, 10);
  // a spans 0..10 and b spans 5..15 on both axes, so the union spans 0..15 and is 15 wide and 15
  // high.
  EXPECT_EQ(a.united(b), Rect(0, 0, 15, 15));
  EXPECT_EQ(a.united(Rect()), a);
  EXPECT_EQ(Rect().united(b), b);
  EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
  EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isEmpty());
  // The origin rounds down (0.5 to 0, 0.2 to 0) and the far edge rounds up (1.5 to 2, 1.2 to 2),
  // so the result is 2 by 2.
  EXPECT_EQ(Rect(0.5, 0.2, 1, 1).integral(), Rect(0, 0, 2, 2));
  // A NaN width must make containment fail, not pass by accident.
  EXPECT_FALSE(Rect(0, 0, std::nan(""), 4).contains({0, 0}));
}

TEST(Geometry, TransformsComposeInverseAndMapRects) {
  const AffineTransform t = AffineTransform::translation(10, 0).concatenatedAfter(AffineTransform::scale(2, 2));
  // The scale runs first and the translation second: (1, 1) scales to (2, 2), then moves to (12,
  // 2).
  EXPECT_EQ(t.apply({1, 1}), (Point{12, 2}));
  expectTransformNear(t.concatenatedAfter(t.inverted()), AffineTransform::identity());
  // A zero scale cannot be inverted. The expected result in that case is identity.
  EXPECT_EQ(AffineTransform::scale(0, 0).inverted(), AffineTransform::identity());
  // A quarter turn sends the corners of 10 by 20 to x from -20 to 0 and y from 0 to 10. The
  // bounding box is therefore 20 wide and 10 high.
  const Rect r = AffineTransform::rotation(std::numbers::pi / 2).applyToRect(Rect(0, 0, 10, 20));
  EXPECT_NEAR(r.x, -20, 1e-9);
  EXPECT_NEAR(r.width, 20, 1e-9);
  EXPECT_NEAR(r.height, 10, 1e-9);
}

TEST(Geometry, DecompositionRoundTrips) {
  const AffineTransform cases[] = {
      AffineTransform::identity(),
      AffineTransform::rotation(0.7),
      AffineTransform::scale(2, 3).then(AffineTransform::rotation(-1.2)).then(AffineTransform::translation(5, -4)),
      AffineTransform{1, 0, 0.5, 1, 3, 4},  // skew
      AffineTransform::scale(-1, 1),
  };
  // Decomposing and then composing must give back the same matrix, including the skew case and the
  // mirrored scale of -1.
  for (const AffineTransform& t : cases) expectTransformNear(DecomposedTransform::from(t).compose(), t);
}

TEST(Geometry, RotationInterpolatesByAngleNotByMatrix) {
  // Blending the matrix entries halfway would shrink the result to about 0.707 scale.
  // Interpolating the angle gives a clean eighth turn.
  const AffineTransform half = interpolate(AffineTransform::identity(), AffineTransform::rotation(std::numbers::pi / 2), 0.5);
  expectTransformNear(half, AffineTransform::rotation(std::numbers::pi / 4));
  // The short way round: from +170° to −170° passes through 180°.
  const AffineTransform mid = interpolate(AffineTransform::rotation(170 * std::numbers::pi / 180),
                                          AffineTransform::rotation(-170 * std::numbers::pi / 180), 0.5);
  expectTransformNear(mid, AffineTransform::rotation(std::numbers::pi));
  // Each field moves halfway: x 0 to 10 gives 5, y 0 to 20 gives 10, width 10 to 30 gives 20,
  // height 10 to 40 gives 25.
  EXPECT_EQ(interpolate(Rect(0, 0, 10, 10), Rect(10, 20, 30, 40), 0.5), Rect(5, 10, 20, 25));
}

}  // namespace
