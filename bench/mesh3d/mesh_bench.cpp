// A 10,000-vertex grid (100 x 100, 58,806 indices) given to `_creator.setMesh` from a script world,
// again and again on one entity, against a program that builds the same 40-byte vertices (tangent
// frames, white, first texture coordinate), the same index copy, buffers, box and renderable with
// Filament directly and releases the previous ones likewise. Both on the no-op backend, each round
// measuring both sides in this thread's CPU time. Counters: "ratio_min" and "ratio_median" are bridge time over bare time
// across rounds (aim: <= 1.5).

#include "creator3d.h"
#include "creator_bench_world.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "layer_state.h"

#include <benchmark/benchmark.h>
#include <filament/Box.h>
#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/RenderableManager.h>
#include <filament/VertexBuffer.h>
#include <math/mat3.h>
#include <math/quat.h>
#include <math/vec2.h>
#include <math/vec3.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

using filament::math::float2;
using filament::math::float3;

// 100 per side gives 100 × 100 = 10,000 vertices and 99 × 99 quads of six indices, 58,806 indices;
// the highest index, 9,999, fits the uint16_t indices.
constexpr int kSide = 100;  // vertices per row and column
// Each side builds this many meshes per round. Every round yields one bridge-over-bare ratio.
constexpr int kMeshesPerRound = 20;
// Five rounds give five ratios; after sorting, the median is the third.
constexpr int kRounds = 5;

// CPU time of this thread: the machine's other work does not count against either side.
double cpuSeconds() {
  // Seconds and nanoseconds are joined into one double, so two readings subtract directly.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The grid as the script builds it: a gently curved sheet, so the normals differ per vertex.
struct Grid {
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;
  // Vertex i is row * kSide + column. x and z map 0..99 onto -1..1 (column 99 gives 99/99 * 2 - 1
  // = 1). Height 0.25(x² + z²) reaches 0.5 at a corner, and (-0.5x, 1, -0.5z) is that surface's
  // normal before normalizing.
  Grid() {
    for (int row = 0; row < kSide; ++row) {
      for (int column = 0; column < kSide; ++column) {
        const float x = float(column) / (kSide - 1) * 2 - 1, z = float(row) / (kSide - 1) * 2 - 1;
        positions.insert(positions.end(), {x, 0.25f * (x * x + z * z), z});
        const float3 n = normalize(float3{-0.5f * x, 1, -0.5f * z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        uvs.insert(uvs.end(), {float(column) / (kSide - 1), float(row) / (kSide - 1)});
      }
    }
    // Each quad has corners a (top left), b (right of a), c (below a) and d (below b), and becomes
    // triangles a-c-b and b-c-d. For row 0, column 0 these are 0, 100, 1 and 1, 100, 101. The
    // loops stop one short of the edge, so d stays inside the grid.
    for (int row = 0; row + 1 < kSide; ++row) {
      for (int column = 0; column + 1 < kSide; ++column) {
        const auto a = static_cast<uint16_t>(row * kSide + column), b = static_cast<uint16_t>(a + 1);
        const auto c = static_cast<uint16_t>(a + kSide), d = static_cast<uint16_t>(c + 1);
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    }
  }
};

// The same script-world script builds: Float32Arrays and a Uint16Array of the grid.
std::string gridScript() {
  // This script mirrors Grid: Math.hypot gives the same normal length, and the index list is
  // pushed in the same order. The values are computed as doubles and rounded to float when stored
  // in the Float32Arrays.
  return "var side = " + std::to_string(kSide) + ", n = side * side;"
         "var positions = new Float32Array(3 * n), normals = new Float32Array(3 * n), uvs = new Float32Array(2 * n);"
         "for (var row = 0; row < side; ++row) for (var column = 0; column < side; ++column) {"
         "  var i = row * side + column, x = column / (side - 1) * 2 - 1, z = row / (side - 1) * 2 - 1;"
         "  positions.set([x, 0.25 * (x * x + z * z), z], 3 * i);"
         "  var l = Math.hypot(-0.5 * x, 1, -0.5 * z); normals.set([-0.5 * x / l, 1 / l, -0.5 * z / l], 3 * i);"
         "  uvs.set([column / (side - 1), row / (side - 1)], 2 * i); }"
         "var list = [];"
         "for (var row = 0; row + 1 < side; ++row) for (var column = 0; column + 1 < side; ++column) {"
         "  var a = row * side + column; list.push(a, a + side, a + 1, a + 1, a + side, a + side + 1); }"
         "var indices = new Uint16Array(list);";
}

// A program without the layer: the same vertex layout, filled and uploaded the plain way.
struct Vertex {
  // Byte offsets are position 0 (12 bytes), tangent quaternion 12 (16 bytes), colour 28 (4 bytes)
  // and uv 32 (8 bytes).
  float3 position;
  filament::math::quatf tangents;
  uint32_t colour;
  float2 uv;
};
// This keeps the stride equal to the 40 passed to every attribute call below.
static_assert(sizeof(Vertex) == 40);

// The tangent is n crossed with the x axis, or with y or z when that cross is shorter than 0.01.
// For n = (0, 1, 0), n × x is (0, 0, -1), so the grid's near-upward normals take the first branch.
filament::math::quatf tangents(float3 n) {
  float3 t = cross(n, float3{1, 0, 0});
  if (length(t) < 0.01f) t = cross(n, float3{0, 1, 0});
  if (length(t) < 0.01f) t = cross(n, float3{0, 0, 1});
  t = normalize(t);
  const float3 b = normalize(cross(n, t));
  return filament::math::mat3f::packTangentFrame(filament::math::mat3f{b, t, n}, sizeof(int16_t));
}

// One entity's renderable is rebuilt by each build. vb and ib hold the buffers in use, and the
// caller passes in the material.
struct BareMeshes {
  filament::Engine& engine;
  filament::MaterialInstance* material;
  utils::Entity entity = utils::EntityManager::get().create();
  filament::VertexBuffer* vb = nullptr;
  filament::IndexBuffer* ib = nullptr;

  void build(const Grid& grid) {
    const auto n = static_cast<uint32_t>(grid.positions.size() / 3);
    const auto m = static_cast<uint32_t>(grid.indices.size());
    // The vertices are allocated with new[] because the descriptor's callback deletes them once
    // the upload is done. After setBufferAt they are no longer this function's to free.
    auto* vertices = new Vertex[n];
    // The bounds start at the opposite extremes, so the first vertex sets both of them.
    float3 lowest(std::numeric_limits<float>::max()), highest(std::numeric_limits<float>::lowest());
    for (uint32_t i = 0; i < n; ++i) {
      const float3 p{grid.positions[3 * i], grid.positions[3 * i + 1], grid.positions[3 * i + 2]};
      vertices[i] = {p, tangents({grid.normals[3 * i], grid.normals[3 * i + 1], grid.normals[3 * i + 2]}),
                     0xFFFFFFFFu, {grid.uvs[2 * i], grid.uvs[2 * i + 1]}};
      lowest = min(lowest, p);
      highest = max(highest, p);
    }
    using filament::VertexAttribute;
    using Type = filament::VertexBuffer::AttributeType;
    // Offsets and stride match Vertex. COLOR is normalized, so the 0xFF bytes of 0xFFFFFFFF read
    // as 1.0, which is white.
    filament::VertexBuffer* newVb = filament::VertexBuffer::Builder()
                                        .vertexCount(n)
                                        .bufferCount(1)
                                        .attribute(VertexAttribute::POSITION, 0, Type::FLOAT3, 0, 40)
                                        .attribute(VertexAttribute::TANGENTS, 0, Type::FLOAT4, 12, 40)
                                        .attribute(VertexAttribute::COLOR, 0, Type::UBYTE4, 28, 40)
                                        .normalized(VertexAttribute::COLOR)
                                        .attribute(VertexAttribute::UV0, 0, Type::FLOAT2, 32, 40)
                                        .build(engine);
    newVb->setBufferAt(engine, 0,
                       filament::VertexBuffer::BufferDescriptor(vertices, sizeof(Vertex) * n, [](void* d, size_t, void*) {
                         delete[] static_cast<Vertex*>(d);
                       }));
    // The grid's indices are reused by every build, so each upload gets its own copy, which its
    // callback deletes.
    auto* indexCopy = new uint16_t[m];
    std::memcpy(indexCopy, grid.indices.data(), sizeof(uint16_t) * m);
    filament::IndexBuffer* newIb = filament::IndexBuffer::Builder()
                                       .indexCount(m)
                                       .bufferType(filament::IndexBuffer::IndexType::USHORT)
                                       .build(engine);
    newIb->setBuffer(engine,
                     filament::IndexBuffer::BufferDescriptor(indexCopy, sizeof(uint16_t) * m, [](void* d, size_t, void*) {
                       delete[] static_cast<uint16_t*>(d);
                     }));
    filament::RenderableManager& renderables = engine.getRenderableManager();
    // The entity's old renderable is destroyed first so the builder can attach a new one to the
    // same entity.
    if (renderables.hasComponent(entity)) renderables.destroy(entity);
    // The box is centre and half extent. For this grid, lowest (-1, 0, -1) and highest (1, 0.5, 1)
    // give centre (0, 0.25, 0) and half extent (1, 0.25, 1).
    filament::RenderableManager::Builder(1)
        .culling(true)
        .boundingBox({(lowest + highest) / 2.0f, (highest - lowest) / 2.0f})
        .geometry(0, filament::RenderableManager::PrimitiveType::TRIANGLES, newVb, newIb, 0, m)
        .castShadows(true)
        .receiveShadows(true)
        .material(0, material)
        .build(engine, entity);
    // The previous buffers are destroyed only after the renderable has been rebuilt on the new
    // ones.
    if (vb != nullptr) engine.destroy(vb);
    if (ib != nullptr) engine.destroy(ib);
    vb = newVb;
    ib = newIb;
  }
};

void BM_SetMeshOf10000VerticesAgainstBareFilament(benchmark::State& state) {
  CreatorBenchWorld world;
  const JSGlobalContextRef context = world.context;
  // The script creates the engine, a scene, and entity e in that scene, which every setMesh call
  // replaces the mesh of.
  vantrel::evaluateScript(context, "_creator.createEngine(null); var scene = _creator.createScene();"
                                   "_creator.openScene(scene); var e = _creator.createEntity();"
                                   "_creator.addEntityToScene(scene, e);");
  filament::Engine& engine = *creator3d::layer().engine;
  // One material instance serves both sides. Adopting it gives the script the id it passes as m.
  filament::MaterialInstance* material = engine.getDefaultMaterial()->createInstance();
  const uint32_t instance = creator3d::adoptMaterialInstance(material);
  vantrel::evaluateScript(context, gridScript() + "var m = " + std::to_string(instance) + ";");
  // One evaluation makes kMeshesPerRound setMesh calls with the same arrays, matching the bare
  // side's loop of builds.
  const std::string calls = "for (var k = 0; k < " + std::to_string(kMeshesPerRound) +
                            "; ++k) _creator.setMesh(e, m, positions, normals, indices, uvs, 0);";
  const Grid grid;
  BareMeshes bare{engine, material};

  // Warm both sides: allocators, the JIT and the driver's first buffers.
  vantrel::evaluateScript(context, calls);
  for (int k = 0; k < kMeshesPerRound; ++k) bare.build(grid);
  engine.flushAndWait();
  // This confirms that the bridge really built a mesh on e.
  if (!JSValueToBoolean(context, vantrel::evaluateScript(context, "_creator.hasMesh(e)"))) {
    state.SkipWithError("setMesh built no mesh");
  }

  std::vector<double> ratios;
  double bridgeSeconds = 0, bareSeconds = 0;
  // Each round times the bridge, then the bare side. Each side is followed by flushAndWait outside
  // its timed span, so the driver's queued work starts empty for the next side.
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double start = cpuSeconds();
      vantrel::evaluateScript(context, calls);
      const double throughBridge = cpuSeconds() - start;
      engine.flushAndWait();
      start = cpuSeconds();
      for (int k = 0; k < kMeshesPerRound; ++k) bare.build(grid);
      const double direct = cpuSeconds() - start;
      engine.flushAndWait();
      bridgeSeconds += throughBridge;
      bareSeconds += direct;
      // One ratio is recorded per round. Values above 1 mean the bridge took more CPU time.
      ratios.push_back(throughBridge / direct);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  // This counts meshes per side: 5 rounds × 20 = 100, so the per-mesh counters are total seconds /
  // 100 × 1000.
  const double meshes = double(ratios.size()) * kMeshesPerRound;
  state.counters["bridge_ms_per_mesh"] = bridgeSeconds / meshes * 1e3;
  state.counters["bare_ms_per_mesh"] = bareSeconds / meshes * 1e3;

  // Only the last build's buffers and renderable remain. Earlier ones were destroyed by build.
  engine.destroy(bare.vb);
  engine.destroy(bare.ib);
  engine.getRenderableManager().destroy(bare.entity);
}
BENCHMARK(BM_SetMeshOf10000VerticesAgainstBareFilament)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// This supplies main and runs the registered benchmark.
BENCHMARK_MAIN();
