/*
 * Shared set-up for the engine tests: it puts the layer's global state back to defaults, builds
 * the engine on the no-op backend, and offers helpers that read resource files and make entities,
 * materials and quads. NoopLayer::SetUp sets the backend variable, resets the layer, then calls
 * init, and TearDown resets again, so each test begins and ends with no engine of an earlier test
 * and with empty hooks. The helpers that build through Filament directly hand what they make to
 * the layer's state (the materials list, adoptMaterialInstance), and makeEntity and makeQuad take
 * their entity from the layer's own createEntity.
 */
#include "layer_fixture.h"

#include "test_resources.h"

#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderableManager.h>
#include <filament/TransformManager.h>
#include <filament/VertexBuffer.h>
#include <utils/EntityManager.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace creator3d::test {

// destroyEngine runs before the hooks are emptied, so the engine's teardown still calls whatever
// hooks the test installed; the fields set afterwards are ones a test may change directly, and
// they return to the values a fresh layer starts with.
void resetLayer() {
  destroyEngine();
  LayerState& state = layer();
  state.hooks = LayerHooks{};
  state.earlyUpdateFunc = nullptr;
  state.lateUpdateFunc = nullptr;
  state.lastTime = 0;
  state.frameUpdated = false;
  state.currentViewportWidth = 0;
  state.currentViewportHeight = 0;
  state.densityX = 1;
  state.densityY = 1;
  state.lastPerspScale = 0;
  state.nullScene = SceneStruct{};
}

void NoopLayer::SetUp() {
  // The third argument 1 overwrites any value already set, and it must happen before init, which
  // reads it to pick the no-op backend.
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  resetLayer();
  init();
  ASSERT_TRUE(hasEngine());
}

void NoopLayer::TearDown() { resetLayer(); }

// Resolves the running executable through the /proc symlink, so it only works on Linux; the SDK
// resources sit beside the test binary.
std::filesystem::path sdkResourceFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VantrelSDKResources";
}

// The tests' own resource folder wins and the SDK folder is the fallback; a missing file fails the
// test through EXPECT_TRUE but still returns an empty vector, so callers carry on.
std::vector<uint8_t> readResource(const std::string& fileName) {
  const std::filesystem::path tests = vantrel::testing::testResourceFolder() / fileName;
  std::ifstream in(std::filesystem::exists(tests) ? tests : sdkResourceFolder() / fileName, std::ios::binary);
  EXPECT_TRUE(in.good()) << fileName;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent is set on the TransformManager directly, past setParent, so no depth bound is checked
// here; a parent of 0 leaves the entity a root.
EntityId makeEntity(EntityId parent) {
  // Through the layer, as a script makes one: only such entities may be named.
  const EntityId entity = createEntity();
  if (parent != 0) {
    filament::TransformManager& transforms = layer().engine->getTransformManager();
    transforms.setParent(transforms.getInstance(toEntity(entity)), transforms.getInstance(toEntity(parent)));
  }
  return entity;
}

filament::Material* loadMaterial(const std::string& name) {
  const std::vector<uint8_t> package = readResource(name + ".filamat");
  filament::Material* material =
      filament::Material::Builder().package(package.data(), package.size()).build(*layer().engine);
  // Only a material that was built goes on the layer's list.
  if (material != nullptr) layer().materials.push_back(material);
  return material;
}

filament::MaterialInstance* adoptInstance(filament::Material* material) {
  filament::MaterialInstance* instance = material->createInstance();
  adoptMaterialInstance(instance);
  return instance;
}

// Builds one quad in the plane z from corner (x0, y0) to (x1, y1), as two triangles 0-1-2 and
// 0-2-3 over four vertices, with culling and shadows off so it always draws.
EntityId makeQuad(filament::MaterialInstance* instance, float x0, float y0, float x1, float y1, float z) {
  filament::Engine& engine = *layer().engine;
  struct Vertex {
    filament::math::float3 position;
    filament::math::float4 tangents;  // quaternion of the tangent frame: normal +Z
  };
  // Vertices and indices live on the heap because each BufferDescriptor takes them over and its
  // callback deletes them once the upload is done; stack arrays would be gone before then.
  auto* vertices = new Vertex[4]{{{x0, y0, z}, {0, 0, 0, 1}},
                                 {{x1, y0, z}, {0, 0, 0, 1}},
                                 {{x1, y1, z}, {0, 0, 0, 1}},
                                 {{x0, y1, z}, {0, 0, 0, 1}}};
  auto* indices = new uint16_t[6]{0, 1, 2, 0, 2, 3};
  using filament::VertexAttribute;
  // One interleaved buffer: position at offset 0 and the tangent quaternion right after the
  // float3, both with a stride of one whole Vertex.
  filament::VertexBuffer* vb = filament::VertexBuffer::Builder()
                                   .vertexCount(4)
                                   .bufferCount(1)
                                   .attribute(VertexAttribute::POSITION, 0,
                                              filament::VertexBuffer::AttributeType::FLOAT3, 0, sizeof(Vertex))
                                   .attribute(VertexAttribute::TANGENTS, 0,
                                              filament::VertexBuffer::AttributeType::FLOAT4,
                                              sizeof(filament::math::float3), sizeof(Vertex))
                                   .build(engine);
  vb->setBufferAt(engine, 0,
                  filament::VertexBuffer::BufferDescriptor(
                      vertices, sizeof(Vertex) * 4, [](void* data, size_t, void*) { delete[] static_cast<Vertex*>(data); }));
  filament::IndexBuffer* ib = filament::IndexBuffer::Builder()
                                  .indexCount(6)
                                  .bufferType(filament::IndexBuffer::IndexType::USHORT)
                                  .build(engine);
  ib->setBuffer(engine, filament::IndexBuffer::BufferDescriptor(
                            indices, sizeof(uint16_t) * 6, [](void* data, size_t, void*) { delete[] static_cast<uint16_t*>(data); }));
  const EntityId id = makeEntity();
  // The bounding box is centred on the quad with half its width and height as extents; the 0.01
  // half-depth keeps a flat quad from having an empty box.
  filament::RenderableManager::Builder(1)
      .boundingBox({{(x0 + x1) / 2, (y0 + y1) / 2, z}, {std::abs(x1 - x0) / 2, std::abs(y1 - y0) / 2, 0.01f}})
      .material(0, instance)
      .geometry(0, filament::RenderableManager::PrimitiveType::TRIANGLES, vb, ib, 0, 6)
      .culling(false)
      .castShadows(false)
      .receiveShadows(false)
      .build(engine, toEntity(id));
  return id;
}

}  // namespace creator3d::test
