/*
 * Builds, composes, inverts and applies the 2D affine matrices declared in mat23.h, all in float.
 * A transform scales first, then rotates, then translates. The product p × l gives a matrix that
 * applies l and then p. The inverse uses the 2 × 2 determinant and undoes the translation through
 * the inverted linear part.
 */
#include "mat23.h"

#include <cmath>

namespace engine2d {

Mat23 mat23FromTransform(float x, float y, float rotation, float scaleX, float scaleY) {
  const float s = std::sin(rotation);
  const float c = std::cos(rotation);
  return Mat23{c * scaleX, s * scaleX, -s * scaleY, c * scaleY, x, y};
}

Mat23 mat23Multiply(const Mat23& p, const Mat23& l) {
  return Mat23{p.a * l.a + p.c * l.b,
               p.b * l.a + p.d * l.b,
               p.a * l.c + p.c * l.d,
               p.b * l.c + p.d * l.d,
               p.a * l.tx + p.c * l.ty + p.tx,
               p.b * l.tx + p.d * l.ty + p.ty};
}

Mat23 mat23Inverse(const Mat23& m) {
  const float det = m.a * m.d - m.c * m.b;
  const float k = det == 0.0f ? 0.0f : 1.0f / det;
  Mat23 r;
  r.a = m.d * k;
  r.b = -m.b * k;
  r.c = -m.c * k;
  r.d = m.a * k;
  r.tx = -(r.a * m.tx + r.c * m.ty);
  r.ty = -(r.b * m.tx + r.d * m.ty);
  return r;
}

Point2 mat23Apply(const Mat23& m, float x, float y) {
  return Point2{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

}  // namespace engine2d
