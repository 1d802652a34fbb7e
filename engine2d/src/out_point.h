#pragma once
// Writing a point into a caller's two-float array; a null array is left alone.

namespace engine2d {

inline void writePoint(float* out, float x, float y) {
  if (out == nullptr) return;
  out[0] = x;
  out[1] = y;
}

}  // namespace engine2d
