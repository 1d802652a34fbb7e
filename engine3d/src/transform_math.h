#pragma once
// Local-matrix edits and inverses on plain column-major 4 x 4 float matrices (16 floats, column
// by column, the translation in the last column). Pure functions: no engine needed.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace creator3d {

using Matrix = std::array<float, 16>;

Matrix identityMatrix();
Matrix multiply(const Matrix& a, const Matrix& b);
// Inverse of the upper 3 x 3 block (adjugate over determinant), translation -(inverse x t),
// bottom row (0, 0, 0, 1). Nothing when the block is singular.
std::optional<Matrix> affineInverse(const Matrix& m);

// Column 3's x, y, z become the position.
Matrix withPosition(const Matrix& m, float x, float y, float z);
// Each axis column scaled to the requested length; nothing when an axis has length 0.
std::optional<Matrix> withScale(const Matrix& m, float sx, float sy, float sz);
// Rotation from a quaternion (normalised first), keeping the axis lengths; nothing for a zero
// quaternion.
std::optional<Matrix> withQuaternion(const Matrix& m, float x, float y, float z, float w);
// Rotation from Euler angles in degrees in one of six orders (0 to 5), keeping the axis lengths;
// nothing for another order.
std::optional<Matrix> withEulerAngles(const Matrix& m, float x, float y, float z, uint8_t order);

bool allFinite(const float* values, int count);
bool allFinite(std::initializer_list<float> values);

}  // namespace creator3d
