// Perlin gradient noise: each lattice corner gets a pseudo-random gradient from a hash of its
// integer coordinates and the seed; a sample blends the corners' dot products (gradient with
// the offset from the corner) with the quintic fade 6t^5 - 15t^4 + 10t^3.
#include <cmath>
#include <cstdint>

#include "creator3d_noise.h"

namespace creator3d {
namespace {

// Spatial-hash primes per axis, then an avalanche finaliser so that neighbouring cells and
// neighbouring seeds get unrelated gradients.
constexpr uint32_t kPrimeX = 73856093u;
constexpr uint32_t kPrimeY = 19349663u;
constexpr uint32_t kPrimeZ = 83492791u;

uint32_t finalise(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Sixteen unit directions, every 22.5 degrees (axes and diagonals included).
constexpr float kGrad2[16][2] = {
    {1.0f, 0.0f},           {0.92387953f, 0.38268343f},   {0.70710678f, 0.70710678f},
    {0.38268343f, 0.92387953f}, {0.0f, 1.0f},             {-0.38268343f, 0.92387953f},
    {-0.70710678f, 0.70710678f}, {-0.92387953f, 0.38268343f}, {-1.0f, 0.0f},
    {-0.92387953f, -0.38268343f}, {-0.70710678f, -0.70710678f}, {-0.38268343f, -0.92387953f},
    {0.0f, -1.0f},          {0.38268343f, -0.92387953f},  {0.70710678f, -0.70710678f},
    {0.92387953f, -0.38268343f}};

// The twelve cube-edge directions, four of them twice so that a 4-bit index picks one.
constexpr float kGrad3[16][3] = {
    {1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
    {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
    {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

// Scales that bring the largest possible value to 1. In 2D the sum peaks at a cell centre with
// every corner's gradient pointing at it (sqrt(2)/2). In 3D the edge set peaks off centre, near
// (0.3553, 0.4815, 0.5) of a cell, at 1.0363538 (found by maximising each corner's best edge
// term over the cell).
constexpr float kScale2 = 1.41421356f;
constexpr float kScale3 = 0.96492143f;

float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

bool onLattice(float v) { return std::fabs(v) < kNoiseLatticeLimit; }  // false for NaN too

float corner2(uint32_t seed, uint32_t xp, uint32_t yp, float dx, float dy) {
  const float* g = kGrad2[finalise(seed ^ xp ^ yp) >> 28];
  return g[0] * dx + g[1] * dy;
}

float corner3(uint32_t seed, uint32_t xp, uint32_t yp, uint32_t zp, float dx, float dy, float dz) {
  const float* g = kGrad3[finalise(seed ^ xp ^ yp ^ zp) >> 28];
  return g[0] * dx + g[1] * dy + g[2] * dz;
}

}  // namespace

float perlinNoise2D(uint32_t seed, float x, float y) {
  if (!onLattice(x) || !onLattice(y)) return 0.0f;
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const float dx0 = x - fx, dy0 = y - fy;
  const float dx1 = dx0 - 1.0f, dy1 = dy0 - 1.0f;
  // Unsigned products wrap instead of overflowing.
  const uint32_t x0 = static_cast<uint32_t>(static_cast<int32_t>(fx)) * kPrimeX;
  const uint32_t y0 = static_cast<uint32_t>(static_cast<int32_t>(fy)) * kPrimeY;
  const uint32_t x1 = x0 + kPrimeX, y1 = y0 + kPrimeY;
  const float u = fade(dx0), v = fade(dy0);
  const float a = lerp(corner2(seed, x0, y0, dx0, dy0), corner2(seed, x1, y0, dx1, dy0), u);
  const float b = lerp(corner2(seed, x0, y1, dx0, dy1), corner2(seed, x1, y1, dx1, dy1), u);
  return lerp(a, b, v) * kScale2;
}

float perlinNoise3D(uint32_t seed, float x, float y, float z) {
  if (!onLattice(x) || !onLattice(y) || !onLattice(z)) return 0.0f;
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const float dx0 = x - fx, dy0 = y - fy, dz0 = z - fz;
  const float dx1 = dx0 - 1.0f, dy1 = dy0 - 1.0f, dz1 = dz0 - 1.0f;
  const uint32_t x0 = static_cast<uint32_t>(static_cast<int32_t>(fx)) * kPrimeX;
  const uint32_t y0 = static_cast<uint32_t>(static_cast<int32_t>(fy)) * kPrimeY;
  const uint32_t z0 = static_cast<uint32_t>(static_cast<int32_t>(fz)) * kPrimeZ;
  const uint32_t x1 = x0 + kPrimeX, y1 = y0 + kPrimeY, z1 = z0 + kPrimeZ;
  const float u = fade(dx0), v = fade(dy0), w = fade(dz0);
  const float a0 = lerp(corner3(seed, x0, y0, z0, dx0, dy0, dz0),
                        corner3(seed, x1, y0, z0, dx1, dy0, dz0), u);
  const float b0 = lerp(corner3(seed, x0, y1, z0, dx0, dy1, dz0),
                        corner3(seed, x1, y1, z0, dx1, dy1, dz0), u);
  const float a1 = lerp(corner3(seed, x0, y0, z1, dx0, dy0, dz1),
                        corner3(seed, x1, y0, z1, dx1, dy0, dz1), u);
  const float b1 = lerp(corner3(seed, x0, y1, z1, dx0, dy1, dz1),
                        corner3(seed, x1, y1, z1, dx1, dy1, dz1), u);
  return lerp(lerp(a0, b0, v), lerp(a1, b1, v), w) * kScale3;
}

}  // namespace creator3d
