// The local-matrix maths of the transform edits.

#include "transform_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace creator3d {
namespace {

// Compares all 16 elements within the tolerance and names the index of any that differ.
void expectNear(const Matrix& got, const Matrix& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "element " << i;
}

// The matrix combines rotation, a scale of 2, 0.5 and 3, and a translation; the inverse must undo
// it from either side.
TEST(TransformMath, AffineInverseUndoesTheMatrix) {
  Matrix m = *withEulerAngles(identityMatrix(), 30, -45, 60, 2);
  m = *withScale(m, 2, 0.5f, 3);
  m = withPosition(m, 4, -5, 6);
  const std::optional<Matrix> inverse = affineInverse(m);
  ASSERT_TRUE(inverse.has_value());
  expectNear(multiply(*inverse, m), identityMatrix());
  expectNear(multiply(m, *inverse), identityMatrix());
  // Elements 3, 7, 11 and 15 form the bottom row, which must stay 0, 0, 0, 1 in an affine inverse.
  Matrix bottom = *inverse;
  EXPECT_EQ(bottom[3], 0);
  EXPECT_EQ(bottom[7], 0);
  EXPECT_EQ(bottom[11], 0);
  EXPECT_EQ(bottom[15], 1);
}

// A zero-length axis makes the 3x3 block singular, so affineInverse returns no value.
TEST(TransformMath, SingularBlockHasNoInverse) {
  Matrix flat = identityMatrix();
  flat[0] = 0;  // x axis of length 0
  EXPECT_FALSE(affineInverse(flat).has_value());
}

// Turning 90 degrees about z puts the x axis along +y; withScale then sets each axis length, and
// the negative y factor flips that axis from -x to +x.
TEST(TransformMath, ScaleSetsAxisLengthsAndFlipsOnNegative) {
  const Matrix rotated = *withEulerAngles(identityMatrix(), 0, 0, 90, 0);
  const Matrix scaled = *withScale(rotated, 2, -3, 4);
  EXPECT_NEAR(scaled[1], 2, 1e-6);    // x axis now along +y, length 2
  EXPECT_NEAR(scaled[4], 3, 1e-6);    // y axis flipped: along +x, length 3
  EXPECT_NEAR(scaled[10], 4, 1e-6);
  Matrix zero = identityMatrix();
  // Element 5 is the y axis's own y component, so the y axis has length zero and cannot be
  // rescaled.
  zero[5] = 0;
  EXPECT_FALSE(withScale(zero, 1, 1, 1).has_value());
}

// For each of the six orders, column lengths must stay 2, 3 and 4 and the translation 7, 8, 9;
// order 6 is outside 0 to 5 and gives no matrix.
TEST(TransformMath, RotationsKeepScaleAndTranslation) {
  const Matrix base = withPosition(*withScale(identityMatrix(), 2, 3, 4), 7, 8, 9);
  for (uint8_t order = 0; order < 6; ++order) {
    const Matrix m = *withEulerAngles(base, 10, 20, 30, order);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(std::hypot(m[c * 4], m[c * 4 + 1], m[c * 4 + 2]), 2 + c, 1e-5) << "order " << int(order);
    }
    EXPECT_EQ(m[12], 7);
    EXPECT_EQ(m[13], 8);
    EXPECT_EQ(m[14], 9);
  }
  EXPECT_FALSE(withEulerAngles(base, 1, 2, 3, 6).has_value());
}

// Angles 10, 20, 30 are all distinct, so every pair of orders must give different matrices.
TEST(TransformMath, SixOrdersGiveSixMatrices) {
  Matrix results[6];
  for (uint8_t order = 0; order < 6; ++order) results[order] = *withEulerAngles(identityMatrix(), 10, 20, 30, order);
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) EXPECT_NE(results[a], results[b]) << a << " vs " << b;
}

TEST(TransformMath, QuaternionMatchesEulerAboutOneAxis) {
  const float half = static_cast<float>(std::sin(M_PI / 4));
  // 90 degrees about y either way.
  expectNear(*withQuaternion(identityMatrix(), 0, half, 0, half), *withEulerAngles(identityMatrix(), 0, 90, 0, 0));
  // An all-zero quaternion has no direction, so withQuaternion returns no value.
  EXPECT_FALSE(withQuaternion(identityMatrix(), 0, 0, 0, 0).has_value());
}

}  // namespace
}  // namespace creator3d
