// 2D affine matrix: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

namespace engine2d {

struct Mat23 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct Point2 {
  float x = 0, y = 0;
};

// Scale, then rotate (radians, counter-clockwise), then translate.
Mat23 mat23FromTransform(float x, float y, float rotation, float scaleX, float scaleY);
// p × l: l applied first.
Mat23 mat23Multiply(const Mat23& p, const Mat23& l);
// A singular matrix inverts to all zeros (0 stands in for 1/det), never to infinities.
Mat23 mat23Inverse(const Mat23& m);
Point2 mat23Apply(const Mat23& m, float x, float y);

}  // namespace engine2d
