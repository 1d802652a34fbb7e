// An emitter's geometry: its vertex and index buffers and renderable, and the per-frame hand-over
// of vertex arrays to the renderer.
//
// Vertex arrays are handed to Filament without a copy. The driver reads them on its own thread
// and may hold one for more than a frame (llvmpipe does), so an array returns to its emitter's
// pool only from the driver's release callback; the pool outlives the emitter while any array
// is still out. Never more than a few are out: while the driver is that far behind (building a
// new scene's shaders), an update's vertices are written into an array of the pool's own and
// not handed over - the renderer keeps the last geometry it has - rather than the main thread
// waiting for the driver.
#include "engine_ledger.h"
#include "frame.h"
#include "particles_internal.h"

#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/RenderableManager.h>
#include <filament/VertexBuffer.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace creator3d {

struct VertexBlock {
  std::vector<RenderVertex> points;
  std::vector<QuadVertex> quads;
};

struct UploadPool {
  std::mutex mutex;
  std::vector<std::unique_ptr<VertexBlock>> free;
  // The block being filled for the next upload.
  std::unique_ptr<VertexBlock> filling;
  // Blocks handed to the renderer and not yet released.
  uint32_t outstanding = 0;
  // Written while the driver is behind and never handed over; `filling` points at no block then.
  std::unique_ptr<VertexBlock> scratch;
  bool writingScratch = false;
  // An update's geometry was kept back: a later update must hand its own over.
  bool behind = false;
};

namespace {

using filament::RenderableManager;
using filament::VertexAttribute;
using filament::VertexBuffer;

constexpr uint32_t kMaxBillboards = 16000;
constexpr uint32_t kMaxRibbonSegments = 8192;

struct InFlight {
  std::shared_ptr<UploadPool> pool;
  std::unique_ptr<VertexBlock> block;
};

void releaseBlock(void*, size_t, void* user) {
  auto* flight = static_cast<InFlight*>(user);
  {
    std::lock_guard<std::mutex> lock(flight->pool->mutex);
    flight->pool->free.push_back(std::move(flight->block));
    --flight->pool->outstanding;
  }
  delete flight;
}

uint32_t capacityFor(uint8_t mode, uint32_t maxParticles) {
  if (mode == kRenderBillboards) return std::min(maxParticles, kMaxBillboards);
  if (mode == kRenderRibbon) return std::min(maxParticles, kMaxRibbonSegments);
  return maxParticles;
}

uint32_t vertexCountFor(uint8_t mode, uint32_t capacity) {
  if (mode == kRenderBillboards) return 4 * capacity;
  if (mode == kRenderRibbon) return 2 * capacity + 2;
  return capacity;
}

VertexBuffer* buildVertexBuffer(filament::Engine& engine, uint8_t mode, uint32_t vertices) {
  using Type = VertexBuffer::AttributeType;
  VertexBuffer::Builder builder;
  builder.vertexCount(vertices).bufferCount(1);
  if (mode == kRenderPoints) {
    constexpr uint8_t stride = sizeof(RenderVertex);
    builder.attribute(VertexAttribute::POSITION, 0, Type::FLOAT3, 0, stride)
        .attribute(VertexAttribute::COLOR, 0, Type::FLOAT4, 12, stride)
        .attribute(VertexAttribute::CUSTOM0, 0, Type::FLOAT4, 28, stride);
  } else {
    constexpr uint8_t stride = sizeof(QuadVertex);
    builder.attribute(VertexAttribute::POSITION, 0, Type::FLOAT3, 0, stride)
        .attribute(VertexAttribute::COLOR, 0, Type::FLOAT4, 12, stride)
        .attribute(VertexAttribute::CUSTOM0, 0, Type::FLOAT4, 28, stride)
        .attribute(VertexAttribute::CUSTOM1, 0, Type::FLOAT3, 44, stride)
        .attribute(VertexAttribute::CUSTOM2, 0, Type::FLOAT2, 56, stride);
  }
  return builder.build(engine);
}

filament::IndexBuffer* buildIndexBuffer(filament::Engine& engine, uint8_t mode, uint32_t capacity) {
  const uint32_t count = mode == kRenderPoints ? capacity : 6 * capacity;
  auto* indices = new uint16_t[std::max(count, 1u)];
  if (mode == kRenderPoints) {
    for (uint32_t i = 0; i < count; ++i) indices[i] = static_cast<uint16_t>(i);
  } else {
    // Billboard k uses vertices 4k..4k+3; ribbon segment k joins point pairs k and k + 1.
    const uint32_t step = mode == kRenderBillboards ? 4 : 2;
    for (uint32_t k = 0; k < capacity; ++k) {
      const uint32_t base = step * k;
      const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
      for (uint32_t i = 0; i < 6; ++i) indices[6 * k + i] = static_cast<uint16_t>(quad[i]);
    }
  }
  filament::IndexBuffer* buffer = filament::IndexBuffer::Builder()
                                      .indexCount(std::max(count, 1u))
                                      .bufferType(filament::IndexBuffer::IndexType::USHORT)
                                      .build(engine);
  buffer->setBuffer(engine, filament::IndexBuffer::BufferDescriptor(
                                indices, sizeof(uint16_t) * count,
                                [](void* data, size_t, void*) { delete[] static_cast<uint16_t*>(data); }));
  return buffer;
}

RenderableManager::PrimitiveType primitiveFor(uint8_t mode) {
  return mode == kRenderPoints ? RenderableManager::PrimitiveType::POINTS : RenderableManager::PrimitiveType::TRIANGLES;
}

}  // namespace

bool geometryBehind(const ParticleSystem& emitter) { return emitter.uploads && emitter.uploads->behind; }

uint32_t uploadsOutstanding(const ParticleSystem& emitter) {
  if (!emitter.uploads) return 0;
  std::lock_guard<std::mutex> lock(emitter.uploads->mutex);
  return emitter.uploads->outstanding;
}

void destroyGeometry(ParticleSystem& emitter) {
  filament::Engine* engine = layer().engine;
  if (engine != nullptr) {
    if (emitter.vertexBuffer != nullptr) engine->destroy(emitter.vertexBuffer);
    if (emitter.indexBuffer != nullptr) engine->destroy(emitter.indexBuffer);
  }
  emitter.vertexBuffer = nullptr;
  emitter.indexBuffer = nullptr;
}

bool ensureGeometry(ParticleSystem& emitter) {
  if (emitter.renderMode == emitter.builtRenderMode && emitter.vertexBuffer != nullptr) return true;
  // The first buffers were taken with the emitter. Any later ones (a new render mode, or after a
  // move dropped them and their share) replace them under its key: the old ones wait for the
  // driver beside the new, so that emitters rebuilt together in one update cannot fill a pool.
  // Refused, the emitter draws on with what it has.
  if (emitter.builtRenderMode != kRenderNone &&
      !ledgerTake("setParticleSystemConfig", {Made::Particles, emitter.ledgerKey}, costOf(Made::Particles))) {
    return emitter.vertexBuffer != nullptr;
  }
  filament::Engine& engine = *layer().engine;
  destroyGeometry(emitter);
  const utils::Entity entity = toEntity(emitter.entity);
  engine.getRenderableManager().destroy(entity);
  emitter.shown = false;
  const uint8_t mode = emitter.renderMode;
  emitter.capacity = capacityFor(mode, emitter.maxParticles);
  if (emitter.particles.size() > emitter.capacity) emitter.particles.resize(emitter.capacity);
  const uint32_t vertices = vertexCountFor(mode, emitter.capacity);
  emitter.vertexBuffer = buildVertexBuffer(engine, mode, vertices);
  emitter.indexBuffer = buildIndexBuffer(engine, mode, emitter.capacity);
  if (!emitter.uploads) emitter.uploads = std::make_shared<UploadPool>();
  emitter.particles.reserve(emitter.capacity);
  RenderableManager::Builder(1)
      .material(0, emitter.materialInstance)
      .geometry(0, primitiveFor(mode), emitter.vertexBuffer, emitter.indexBuffer, 0, 0)
      .culling(false)
      .castShadows(false)
      .receiveShadows(false)
      .layerMask(0xFF, 0x00)
      .build(engine, entity);
  emitter.indexCount = 0;
  emitter.builtRenderMode = mode;
  return true;
}

void dropMovedEmitter(ParticleSystem& dropped, ParticleSystem& kept) {
  // Either emitter may have built the entity's renderable last: it goes before the buffers it
  // draws, and the kept emitter builds both again at its next update.
  if (filament::Engine* engine = layer().engine) engine->getRenderableManager().destroy(toEntity(kept.entity));
  destroyGeometry(dropped);
  destroyGeometry(kept);
  kept.shown = false;
}

VertexArrays beginVertices(ParticleSystem& emitter) {
  UploadPool& pool = *emitter.uploads;
  pool.writingScratch = false;
  // Updates without frames (nothing renders) would pile up arrays the driver has not released:
  // past a few, the releases it has made come back, and while it is still behind this update's
  // vertices stay here.
  if (!pool.filling && uploadsOutstanding(emitter) >= kMaxVertexArraysOut) landEngineCallbacks();
  if (!pool.filling && uploadsOutstanding(emitter) >= kMaxVertexArraysOut) {
    if (!pool.scratch) pool.scratch = std::make_unique<VertexBlock>();
    pool.writingScratch = true;
  }
  if (!pool.filling && !pool.writingScratch) {
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.free.empty()) {
      pool.filling = std::make_unique<VertexBlock>();
    } else {
      pool.filling = std::move(pool.free.back());
      pool.free.pop_back();
    }
  }
  VertexBlock& block = pool.writingScratch ? *pool.scratch : *pool.filling;
  const uint32_t vertices = vertexCountFor(emitter.builtRenderMode, emitter.capacity);
  // Sized once per geometry; later frames reuse the room.
  if (emitter.builtRenderMode == kRenderPoints) {
    if (block.points.size() != vertices) block.points.resize(vertices);
    std::vector<QuadVertex>().swap(block.quads);
    return {block.points.data(), nullptr};
  }
  if (block.quads.size() != vertices) block.quads.resize(vertices);
  std::vector<RenderVertex>().swap(block.points);
  return {nullptr, block.quads.data()};
}

void uploadVertices(ParticleSystem& emitter, uint32_t vertexCount, uint32_t indexCount) {
  filament::Engine& engine = *layer().engine;
  RenderableManager& renderables = engine.getRenderableManager();
  const RenderableManager::Instance renderable = renderables.getInstance(toEntity(emitter.entity));
  UploadPool& pool = *emitter.uploads;
  // Nothing to draw hands nothing over: the emitter goes dark now, however far behind the driver is.
  if (std::exchange(pool.writingScratch, false) && vertexCount > 0) {
    pool.behind = true;
    return;
  }
  pool.behind = false;
  if (vertexCount > 0) {
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      ++pool.outstanding;
    }
    auto* flight = new InFlight{emitter.uploads, std::move(pool.filling)};
    const bool points = emitter.builtRenderMode == kRenderPoints;
    void* data = points ? static_cast<void*>(flight->block->points.data()) : static_cast<void*>(flight->block->quads.data());
    const size_t bytes = size_t{vertexCount} * (points ? sizeof(RenderVertex) : sizeof(QuadVertex));
    emitter.vertexBuffer->setBufferAt(engine, 0, VertexBuffer::BufferDescriptor(data, bytes, releaseBlock, flight));
    emitter.bufferIndex ^= 1u;
    if (!emitter.shown && renderable) renderables.setLayerMask(renderable, 0xFF, 0xFF);
    emitter.shown = true;
  } else {
    indexCount = 0;
    if (emitter.shown && renderable) renderables.setLayerMask(renderable, 0xFF, 0x00);
    emitter.shown = false;
  }
  emitter.indexCount = indexCount;
  if (renderable) {
    renderables.setGeometryAt(renderable, 0, primitiveFor(emitter.builtRenderMode), emitter.vertexBuffer,
                              emitter.indexBuffer, 0, indexCount);
  }
}

}  // namespace creator3d
