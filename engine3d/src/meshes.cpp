// Meshes the script builds: interleaved vertices with tangent frames, 16-bit indices, a bounding
// box, and the renderable's own switches.
#include "engine_ledger.h"
#include "entity_access.h"
#include "mesh_math.h"

#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderableManager.h>
#include <filament/VertexBuffer.h>
#include <utils/EntityManager.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace creator3d {
namespace {

// 16-bit indices address vertices 0 to 65535, so more vertices than this could not all be reached.
constexpr uint32_t kMaxVertices = 65536;

struct MeshBuffers {
  filament::VertexBuffer* vertices = nullptr;
  filament::IndexBuffer* indices = nullptr;
};

struct MeshTable {
  // When the layer's engine serial changes, the table is reset and its old buffers are forgotten
  // without calling destroy.
  uint64_t engineSerial = 0;
  std::unordered_map<EntityId, MeshBuffers> meshes;
  size_t sweptAt = 0;  // the table's size after the last sweep of destroyed entities
};

MeshTable& meshTable() {
  // Allocated once and never deleted, so no destructor runs at program exit.
  static auto* table = new MeshTable();
  if (table->engineSerial != layer().engineSerial) {
    *table = MeshTable{};
    table->engineSerial = layer().engineSerial;
  }
  return *table;
}

struct Shadows {
  // Defaults read only when createMesh builds a renderable; changing them leaves existing meshes
  // as they are.
  bool cast = true;
  bool receive = true;
};

Shadows& shadowsGlobal() {
  static Shadows shadows;
  return shadows;
}

void release(filament::Engine& engine, const MeshBuffers& buffers) {
  engine.destroy(buffers.vertices);
  engine.destroy(buffers.indices);
}

// Buffers of meshes whose entities were destroyed; run when the table has doubled since last time.
void sweepDestroyed(filament::Engine& engine, MeshTable& table) {
  // Sweeps only once the table reaches twice its size after the previous sweep plus 16. For
  // example, with sweptAt 0 the first sweep runs at 16 meshes; if 10 remain, the next runs at 36.
  if (table.meshes.size() < 2 * table.sweptAt + 16) return;
  for (auto mesh = table.meshes.begin(); mesh != table.meshes.end();) {
    if (utils::EntityManager::get().isAlive(toEntity(mesh->first))) {
      ++mesh;
    } else {
      release(engine, mesh->second);
      // Returns the ledger entry that createMesh took for this mesh.
      ledgerGiveBack({Made::Mesh, mesh->first});
      mesh = table.meshes.erase(mesh);
    }
  }
  table.sweptAt = table.meshes.size();
}

// Empty for an entity that is not a script entity or that has no renderable component.
std::optional<filament::RenderableManager::Instance> renderableOf(EntityId entity) {
  LayerState& state = layer();
  if (!isScriptEntity(entity)) return std::nullopt;
  const auto instance = state.engine->getRenderableManager().getInstance(toEntity(entity));
  if (!instance) return std::nullopt;
  return instance;
}

// 1 gives lines, 2 gives points, and any other value gives triangles.
filament::RenderableManager::PrimitiveType primitiveType(uint8_t primitive) {
  switch (primitive) {
    case 1: return filament::RenderableManager::PrimitiveType::LINES;
    case 2: return filament::RenderableManager::PrimitiveType::POINTS;
    default: return filament::RenderableManager::PrimitiveType::TRIANGLES;
  }
}

}  // namespace

void createMesh(EntityId entity, MaterialInstanceId instanceId, const float* positions, const float* normals,
                const uint16_t* indices, const float* uvs, uint32_t n, uint32_t m, uint8_t primitive) {
  LayerState& state = layer();
  // The entity must have a transform; every refusal below leaves any existing mesh untouched.
  if (!transformOf(entity)) return;
  if (instanceId >= state.materialInstances.size() || positions == nullptr || normals == nullptr ||
      indices == nullptr || uvs == nullptr || n == 0 || n > kMaxVertices || m == 0) {
    return;
  }
  // Every index must address one of the n vertices; this is checked before anything is allocated
  // or charged.
  for (uint32_t i = 0; i < m; ++i) {
    if (indices[i] >= n) return;
  }
  // A position that is not finite would give a box Filament cannot cull with.
  for (uint32_t i = 0; i < 3 * n; ++i) {
    if (!std::isfinite(positions[i])) return;
  }
  // When the ledger refuses, nothing is built.
  if (!ledgerTake("setMesh", {Made::Mesh, entity}, costOf(Made::Mesh))) return;
  // The vertices and the copy of the indices wait for the driver's upload.
  ledgerRecorded(0, sizeof(MeshVertex) * n + sizeof(uint16_t) * m);
  filament::Engine& engine = *state.engine;
  // Ownership passes to the buffer descriptor, whose callback deletes the array once the driver
  // has consumed it.
  auto* vertices = new MeshVertex[n];
  const filament::Box box = buildVertices(positions, normals, uvs, n, vertices);
  using filament::VertexAttribute;
  using AttributeType = filament::VertexBuffer::AttributeType;
  // 40 bytes per vertex, which fits the uint8_t stride the attributes take.
  constexpr uint8_t kStride = sizeof(MeshVertex);
  filament::VertexBuffer* vb = filament::VertexBuffer::Builder()
                                   .vertexCount(n)
                                   .bufferCount(1)
                                   .attribute(VertexAttribute::POSITION, 0, AttributeType::FLOAT3,
                                              offsetof(MeshVertex, position), kStride)
                                   .attribute(VertexAttribute::TANGENTS, 0, AttributeType::FLOAT4,
                                              offsetof(MeshVertex, tangents), kStride)
                                   .attribute(VertexAttribute::COLOR, 0, AttributeType::UBYTE4,
                                              offsetof(MeshVertex, colour), kStride)
                                   .normalized(VertexAttribute::COLOR)
                                   .attribute(VertexAttribute::UV0, 0, AttributeType::FLOAT2,
                                              offsetof(MeshVertex, uv), kStride)
                                   .build(engine);
  vb->setBufferAt(engine, 0,
                  filament::VertexBuffer::BufferDescriptor(
                      vertices, sizeof(MeshVertex) * n,
                      [](void* data, size_t, void*) { delete[] static_cast<MeshVertex*>(data); }));
  // The caller's indices are copied because the upload happens later, after this call returns.
  auto* indexCopy = new uint16_t[m];
  std::memcpy(indexCopy, indices, sizeof(uint16_t) * m);
  filament::IndexBuffer* ib = filament::IndexBuffer::Builder()
                                  .indexCount(m)
                                  .bufferType(filament::IndexBuffer::IndexType::USHORT)
                                  .build(engine);
  ib->setBuffer(engine, filament::IndexBuffer::BufferDescriptor(
                            indexCopy, sizeof(uint16_t) * m,
                            [](void* data, size_t, void*) { delete[] static_cast<uint16_t*>(data); }));

  filament::RenderableManager& renderables = engine.getRenderableManager();
  const utils::Entity e = toEntity(entity);
  // A previous renderable on the entity is destroyed first, so the build below gives it a fresh
  // one.
  if (renderables.hasComponent(e)) renderables.destroy(e);
  const Shadows& shadows = shadowsGlobal();
  filament::RenderableManager::Builder(1)
      .culling(true)
      .boundingBox(box)
      .geometry(0, primitiveType(primitive), vb, ib, 0, m)
      .castShadows(shadows.cast)
      .receiveShadows(shadows.receive)
      .material(0, state.materialInstances[instanceId])
      .build(engine, e);
  // A mesh built inside a hidden subtree starts hidden.
  if (!getVisibleInHierarchy(entity)) renderables.setLayerMask(renderables.getInstance(e), 0xFF, 0x00);

  MeshTable& table = meshTable();
  // The old buffers are released only now, once the new renderable no longer refers to them.
  if (auto old = table.meshes.find(entity); old != table.meshes.end()) release(engine, old->second);
  table.meshes[entity] = MeshBuffers{vb, ib};
  // Sweeping after the insert lets the new entry count toward the doubling threshold.
  sweepDestroyed(engine, table);
}

// Frees the buffers and the ledger entry only; the entity's renderable component is left as it is.
void releaseMeshOf(EntityId entity) {
  MeshTable& table = meshTable();
  const auto found = table.meshes.find(entity);
  if (found == table.meshes.end()) return;
  release(*layer().engine, found->second);
  table.meshes.erase(found);
  ledgerGiveBack({Made::Mesh, entity});
}

void setCastShadowsGlobal(bool on) { shadowsGlobal().cast = on; }
void setReceiveShadowsGlobal(bool on) { shadowsGlobal().receive = on; }

void setCulling(EntityId entity, bool on) {
  // A no-op for an entity without a renderable; the same holds for both shadow setters below.
  if (auto renderable = renderableOf(entity)) layer().engine->getRenderableManager().setCulling(*renderable, on);
}

void setCastShadows(EntityId entity, bool on) {
  if (auto renderable = renderableOf(entity)) layer().engine->getRenderableManager().setCastShadows(*renderable, on);
}

void setReceiveShadows(EntityId entity, bool on) {
  if (auto renderable = renderableOf(entity)) {
    layer().engine->getRenderableManager().setReceiveShadows(*renderable, on);
  }
}

// True for any renderable component on a script entity, whether or not createMesh built it.
bool hasMesh(EntityId entity) { return renderableOf(entity).has_value(); }

}  // namespace creator3d
