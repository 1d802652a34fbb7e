/*
 * Turns per-vertex positions, normals and UVs into interleaved vertices: each normal becomes a
 * packed tangent-frame quaternion, and the running minimum and maximum of the positions give the
 * centre and half-extent of the bounding box.
 */
#include "mesh_math.h"

#include <math/mat3.h>

#include <cmath>
#include <limits>

namespace creator3d {
namespace {

using filament::math::float3;

constexpr float kShortest = 0.01f;
constexpr float kSliver = 1e-5f;

}  // namespace

filament::math::quatf tangentFrame(float3 n) {
  float3 t = cross(n, float3{1, 0, 0});
  // A normal nearly along an axis gives a short cross product with it, so the next axis is tried;
  // a zero or non-finite normal fails all three and is caught below.
  if (length(t) < kShortest) t = cross(n, float3{0, 1, 0});
  if (length(t) < kShortest) t = cross(n, float3{0, 0, 1});
  const float tLength = length(t);
  const float3 nt = cross(n, t);
  const float bLength = length(nt);
  // The negated comparisons also reject NaN lengths.
  if (!(tLength > 0) || !(bLength > 0) || !std::isfinite(tLength) || !std::isfinite(bLength)) {
    return filament::math::quatf{1, 0, 0, 0};  // w = 1: the identity frame
  }
  t /= tLength;
  const float3 b = nt / bLength;
  // The columns are bitangent, tangent, normal; the storage size of 2 bytes sets the precision the
  // packed quaternion is prepared for.
  return filament::math::mat3f::packTangentFrame(filament::math::mat3f{b, t, n}, sizeof(int16_t));
}

filament::Box buildVertices(const float* positions, const float* normals, const float* uvs, uint32_t n,
                            MeshVertex* out) {
  float3 lowest(std::numeric_limits<float>::max());
  float3 highest(std::numeric_limits<float>::lowest());
  for (uint32_t i = 0; i < n; ++i) {
    const float3 position{positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]};
    out[i].position = position;
    out[i].tangents = tangentFrame({normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]});
    out[i].colour = 0xFFFFFFFFu;
    out[i].uv = {uvs[2 * i], uvs[2 * i + 1]};
    lowest = min(lowest, position);
    highest = max(highest, position);
  }
  // Positions spanning (0,0,0) to (2,4,0) give centre (1,2,0) and half-extent (1,2,0); only an
  // all-zero half-extent is replaced, so a flat mesh keeps its zero axis.
  float3 halfExtent = (highest - lowest) / 2.0f;
  // Filament refuses a culled renderable whose box is empty (one point, or every position equal).
  if (halfExtent == float3{0}) halfExtent = float3{kSliver};
  return filament::Box{(lowest + highest) / 2.0f, halfExtent};
}

}  // namespace creator3d
