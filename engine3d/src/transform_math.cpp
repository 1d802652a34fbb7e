// Local-matrix maths of the transform edits.
#include "transform_math.h"

#include <cmath>
#include <numbers>

namespace creator3d {
namespace {

// Element (row, column) lives at index column * 4 + row, so the translation x (row 0, column 3) is
// index 12.
float& at(Matrix& m, int row, int column) { return m[column * 4 + row]; }
float at(const Matrix& m, int row, int column) { return m[column * 4 + row]; }

// Length of a column's x, y, z part, which is that axis's scale when the column is a scaled
// rotation axis; a column (0, 3, 4) gives 5.
double axisLength(const Matrix& m, int column) {
  const double x = at(m, 0, column), y = at(m, 1, column), z = at(m, 2, column);
  return std::sqrt(x * x + y * y + z * z);
}

// Columns 0 to 2 become the rotation's columns times the old axis lengths; the rest stays.
Matrix withRotation(const Matrix& m, const double (&r)[3][3]) {
  Matrix out = m;
  for (int c = 0; c < 3; ++c) {
    const double length = axisLength(m, c);
    // Lengths are read from the untouched m, so columns already written into out do not affect
    // later ones; the bottom row of columns 0 to 2 is left as it was.
    for (int row = 0; row < 3; ++row) at(out, row, c) = static_cast<float>(r[row][c] * length);
  }
  return out;
}

using Rotation = std::array<std::array<double, 3>, 3>;

// A row-by-column product of row-major [i][j] arrays: applied to a column vector, a * b applies b
// first, then a.
Rotation product(const Rotation& a, const Rotation& b) {
  Rotation out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return out;
}

}  // namespace

Matrix identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      double sum = 0;
      // Sums in double before narrowing once; the result is a * b, so a point transformed by it
      // goes through b first, then a.
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(at(a, row, k)) * at(b, k, column);
      at(out, row, column) = static_cast<float>(sum);
    }
  }
  return out;
}

std::optional<Matrix> affineInverse(const Matrix& m) {
  const double a = at(m, 0, 0), b = at(m, 0, 1), c = at(m, 0, 2);
  const double d = at(m, 1, 0), e = at(m, 1, 1), f = at(m, 1, 2);
  const double g = at(m, 2, 0), h = at(m, 2, 1), i = at(m, 2, 2);
  // Cofactor expansion of the upper 3 x 3 block along its first row; the bottom row of m is never
  // read.
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A zero or non-finite determinant gives nothing; a tiny but finite one still passes.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double inv[3][3] = {
      {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
      {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
      {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
  };
  // Starting from the identity supplies the bottom row (0, 0, 0, 1).
  Matrix out = identityMatrix();
  for (int row = 0; row < 3; ++row) {
    double t = 0;
    for (int k = 0; k < 3; ++k) {
      at(out, row, k) = static_cast<float>(inv[row][k]);
      // t is this row of the inverse block times the old translation, so the new translation is
      // its negation: an identity block with translation (2, 3, 4) gives (-2, -3, -4).
      t += inv[row][k] * at(m, k, 3);
    }
    at(out, row, 3) = static_cast<float>(-t);
  }
  return out;
}

Matrix withPosition(const Matrix& m, float x, float y, float z) {
  Matrix out = m;
  // Only rows 0 to 2 of the translation column change; rotation, scale and the bottom row are
  // kept.
  at(out, 0, 3) = x;
  at(out, 1, 3) = y;
  at(out, 2, 3) = z;
  return out;
}

std::optional<Matrix> withScale(const Matrix& m, float sx, float sy, float sz) {
  const double lengths[3] = {axisLength(m, 0), axisLength(m, 1), axisLength(m, 2)};
  // A zero-length axis has no direction to rescale and would divide by zero, so the edit is
  // refused.
  if (lengths[0] == 0 || lengths[1] == 0 || lengths[2] == 0) return std::nullopt;
  const double scales[3] = {sx, sy, sz};
  Matrix out = m;
  for (int c = 0; c < 3; ++c) {
    // Each column is divided by its old length and multiplied by the new one: length 2 with scale
    // 3 multiplies every entry by 1.5. The row loop runs to 4, so the column's bottom-row entry is
    // scaled too.
    for (int row = 0; row < 4; ++row) at(out, row, c) = static_cast<float>(at(m, row, c) * scales[c] / lengths[c]);
  }
  return out;
}

std::optional<Matrix> withQuaternion(const Matrix& m, float qx, float qy, float qz, float qw) {
  // Normalises in double, so (0, 0, 0, 2) becomes (0, 0, 0, 1) and gives the identity rotation.
  const double length = std::sqrt(double{qx} * qx + double{qy} * qy + double{qz} * qz + double{qw} * qw);
  if (length == 0 || !std::isfinite(length)) return std::nullopt;
  const double x = qx / length, y = qy / length, z = qz / length, w = qw / length;
  // The unit-quaternion rotation matrix, indexed [row][column] as withRotation reads it.
  const double r[3][3] = {
      {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
      {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
      {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)},
  };
  return withRotation(m, r);
}

std::optional<Matrix> withEulerAngles(const Matrix& m, float x, float y, float z, uint8_t order) {
  // Orders above 5 are refused here, so the default case below only ever sees 5.
  if (order > 5) return std::nullopt;
  constexpr double kRadians = std::numbers::pi / 180.0;
  // Degrees to radians: 90 becomes pi / 2.
  const double ax = x * kRadians, ay = y * kRadians, az = z * kRadians;
  const Rotation rx = {{{1, 0, 0}, {0, std::cos(ax), -std::sin(ax)}, {0, std::sin(ax), std::cos(ax)}}};
  const Rotation ry = {{{std::cos(ay), 0, std::sin(ay)}, {0, 1, 0}, {-std::sin(ay), 0, std::cos(ay)}}};
  const Rotation rz = {{{std::cos(az), -std::sin(az), 0}, {std::sin(az), std::cos(az), 0}, {0, 0, 1}}};
  Rotation r{};
  switch (order) {
    // Order 0 is rx * ry * rz: applied to a vector, the z rotation comes first, then y, then x.
    case 0: r = product(product(rx, ry), rz); break;
    case 1: r = product(product(ry, rx), rz); break;
    case 2: r = product(product(rz, rx), ry); break;
    case 3: r = product(product(rz, ry), rx); break;
    case 4: r = product(product(rx, rz), ry); break;
    default: r = product(product(ry, rz), rx); break;
  }
  // Copies into the plain array form that withRotation takes.
  const double plain[3][3] = {{r[0][0], r[0][1], r[0][2]}, {r[1][0], r[1][1], r[1][2]}, {r[2][0], r[2][1], r[2][2]}};
  return withRotation(m, plain);
}

bool allFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    // A single NaN or infinity fails the whole set.
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

bool allFinite(std::initializer_list<float> values) {
  return allFinite(values.begin(), static_cast<int>(values.size()));
}

}  // namespace creator3d
