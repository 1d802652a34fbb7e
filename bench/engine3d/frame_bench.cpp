// 1,000 renderables updated and rendered frame by frame on Filament's no-op backend: through the
// 3D layer (updateFrame, beginFrame, render with its update step and hooks) against the same
// scene driven by bare Filament calls (beginFrame, render, endFrame) in the same run.
// Counters: "ratio_min" and "ratio_median" are layer time over bare time across rounds
// (aim: <= 1.1).

#include <benchmark/benchmark.h>

#include <filament/Camera.h>
#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/RenderableManager.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/SwapChain.h>
#include <filament/TransformManager.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <math/mat4.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "creator3d.h"
#include "layer_state.h"

namespace {

// Each iteration runs 9 rounds of 60 frames per scene on a 256 × 256 swap chain.
constexpr int kRenderables = 1000;
constexpr int kFramesPerRound = 60;
constexpr int kRounds = 9;
constexpr uint32_t kSize = 256;

// A 2 × 2 square in the xy plane as two triangles; static storage, so the data outlives the
// uploads that the descriptors pass on without a release callback.
const float kPositions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};

// One square shared by every renderable, each at its own place in a 10 x 10 x 10 grid.
std::vector<utils::Entity> makeRenderables(filament::Engine& engine) {
  // Builds one vertex buffer and one index buffer and shares them, with the engine's default
  // material, among all renderables; these belong to the engine passed in, so each scene calls it
  // for its own engine.
  filament::VertexBuffer* vb = filament::VertexBuffer::Builder()
                                   .vertexCount(4)
                                   .bufferCount(1)
                                   .attribute(filament::VertexAttribute::POSITION, 0,
                                              filament::VertexBuffer::AttributeType::FLOAT3)
                                   .build(engine);
  vb->setBufferAt(engine, 0, filament::VertexBuffer::BufferDescriptor(kPositions, sizeof(kPositions)));
  filament::IndexBuffer* ib =
      filament::IndexBuffer::Builder().indexCount(6).bufferType(filament::IndexBuffer::IndexType::USHORT).build(engine);
  ib->setBuffer(engine, filament::IndexBuffer::BufferDescriptor(kIndices, sizeof(kIndices)));
  const filament::MaterialInstance* material = engine.getDefaultMaterial()->getDefaultInstance();
  filament::TransformManager& transforms = engine.getTransformManager();
  std::vector<utils::Entity> entities;
  for (int i = 0; i < kRenderables; ++i) {
    const utils::Entity entity = utils::EntityManager::get().create();
    // Grid place from i: x = (i % 10) × 3 - 15, y = (i / 10 % 10) × 3 - 15, z = -10 - (i / 100) ×
    // 3; i = 123 sits at (-6, -9, -13).
    transforms.create(entity, {},
                      filament::math::mat4f::translation(filament::math::float3{
                          float(i % 10) * 3 - 15, float(i / 10 % 10) * 3 - 15, -10 - float(i / 100) * 3}));
    // Filament's box is a centre and a half extent: half extents 1, 1 cover the square from -1 to
    // 1.
    filament::RenderableManager::Builder(1)
        .boundingBox({{0, 0, 0}, {1, 1, 0.01f}})
        .material(0, material)
        .geometry(0, filament::RenderableManager::PrimitiveType::TRIANGLES, vb, ib, 0, 6)
        .build(engine, entity);
    entities.push_back(entity);
  }
  return entities;
}

// The same scene through bare Filament calls.
struct BareScene {
  // Members are built in declaration order, so the engine exists before the swap chain, renderer,
  // scene and view made from it.
  filament::Engine* engine = filament::Engine::create(filament::Engine::Backend::NOOP);
  filament::SwapChain* swapChain = engine->createSwapChain(kSize, kSize, 0);
  filament::Renderer* renderer = engine->createRenderer();
  filament::Scene* scene = engine->createScene();
  filament::View* view = engine->createView();
  utils::Entity cameraEntity = utils::EntityManager::get().create();
  BareScene() {
    filament::Camera* camera = engine->createCamera(cameraEntity);
    camera->setProjection(60, 1, 0.01, 1000, filament::Camera::Fov::VERTICAL);
    view->setCamera(camera);
    view->setScene(scene);
    view->setViewport({0, 0, kSize, kSize});
    for (utils::Entity e : makeRenderables(*engine)) scene->addEntity(e);
  }
  ~BareScene() { filament::Engine::destroy(&engine); }
  // The time is unused; render and endFrame run only when beginFrame accepts the frame.
  void frame(int64_t) {
    if (renderer->beginFrame(swapChain)) {
      renderer->render(view);
      renderer->endFrame();
    }
  }
};

// Through the layer, as the 3D view drives it.
struct LayerScene {
  // The same grid on the layer's engine, with a camera entity given a transform before it is
  // attached, and update functions that do nothing, so the frames time the layer's own steps
  // around Filament.
  LayerScene() {
    // Set in the environment ahead of creator3d::init, selecting the no-op backend the bare scene
    // also uses.
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    creator3d::init();
    creator3d::createSwapChainHeadless(kSize, kSize);
    const creator3d::SceneId scene = creator3d::createScene();
    const utils::Entity camera = utils::EntityManager::get().create();
    creator3d::layer().engine->getTransformManager().create(camera);
    creator3d::attachCameraToScene(scene, camera.getId());
    creator3d::setViewport(kSize, kSize);
    creator3d::openScene(scene);
    creator3d::setUpdateFuncs([](float) {}, [](float) {});
    for (utils::Entity e : makeRenderables(*creator3d::layer().engine)) creator3d::addEntityToScene(scene, e.getId());
  }
  ~LayerScene() { creator3d::destroyEngine(); }
  // updateFrame runs every frame; when beginFrame declines, render is skipped.
  void frame(int64_t time) {
    creator3d::updateFrame(time);
    if (creator3d::beginFrame()) creator3d::render(time);
  }
};

// Wall time of 60 frames; time grows by 16 a frame and is shared by both scenes, so it never goes
// back between them.
template <typename Scene>
double secondsOfRound(Scene& scene, int64_t& time) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFramesPerRound; ++i) scene.frame(time += 16);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration builds both scenes and warms each by one round with timing paused, then
// alternates 9 timed rounds, bare first, keeping each round's ratio. With 3 iterations that gives
// 27 ratios, whose median is the 14th after sorting.
void BM_FrameOf1000RenderablesAgainstBareFilament(benchmark::State& state) {
  std::vector<double> ratios;
  double layerSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Both engines live at once and are destroyed at the end of each iteration, outside the paused
    // span.
    BareScene bare;
    LayerScene through;
    int64_t time = 1000;
    // Warm both before measuring: the first frames build their caches.
    secondsOfRound(bare, time);
    secondsOfRound(through, time);
    state.ResumeTiming();
    for (int round = 0; round < kRounds; ++round) {
      const double b = secondsOfRound(bare, time);
      const double l = secondsOfRound(through, time);
      bareSeconds += b;
      layerSeconds += l;
      ratios.push_back(l / b);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  // Totals over all rounds, beside the per-round min and median.
  state.counters["ratio"] = layerSeconds / bareSeconds;
  // 3 iterations × 9 rounds × 60 frames = 1,620 frames per scene.
  const double frames = double(state.iterations()) * kRounds * kFramesPerRound;
  state.counters["layer_us_per_frame"] = layerSeconds / frames * 1e6;
  state.counters["bare_us_per_frame"] = bareSeconds / frames * 1e6;
}
BENCHMARK(BM_FrameOf1000RenderablesAgainstBareFilament)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Supplies main, which runs each benchmark registered in the program.
BENCHMARK_MAIN();
