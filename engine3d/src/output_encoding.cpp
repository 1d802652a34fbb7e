/*
 * Keeps one set of Filament objects per engine for writing sRGB-encoded output when
 * post-processing is off: an sRGB output material on a full-viewport triangle with its own camera,
 * scene and view, plus a linear half-float colour target. encodingFor builds the set lazily and
 * drops it when the layer's engine serial changes. prepareOutputEncoding sizes the target before a
 * frame begins, and drawView renders a View into it, then draws the triangle sampling it into the
 * swap chain. Because a new target is sampled only from the next frame, drawView renders straight
 * to the swap chain whenever the target is missing or too small. releaseOutputTarget frees just
 * the target, and destroyOutputEncoding frees the whole set.
 */
#include "output_encoding.h"

#include "layer_state.h"

#include <filament/Camera.h>
#include <filament/Engine.h>
#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderTarget.h>
#include <filament/RenderableManager.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/Texture.h>
#include <filament/TextureSampler.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace creator3d {
namespace {

// The compiled srgb_output material, built into the library.
constexpr uint8_t kSrgbOutputPackage[] = {
#include "srgb_output.inc"
};

// One triangle over the whole viewport, in device coordinates.
constexpr float kTriangle[] = {-1, -1, 3, -1, -1, 3};
// The vertices (-1,-1), (3,-1), (-1,3) make one triangle that contains the whole [-1,1] square;
// the parts outside it are clipped.
constexpr uint16_t kTriangleIndices[] = {0, 1, 2};

// A width and height of 0 mean no target exists; makeTarget compares against them to decide
// whether to rebuild.
struct LinearTarget {
  filament::Texture* colour = nullptr;
  filament::Texture* depth = nullptr;
  filament::RenderTarget* target = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct Encoding {
  filament::Engine* engine = nullptr;
  // Compared with the layer's engine serial to tell whether the engine these objects belong to has
  // been replaced.
  uint64_t engineSerial = 0;
  filament::Material* material = nullptr;
  filament::MaterialInstance* instance = nullptr;
  filament::VertexBuffer* vertices = nullptr;
  filament::IndexBuffer* indices = nullptr;
  utils::Entity triangle;
  utils::Entity cameraEntity;
  filament::Scene* scene = nullptr;
  filament::View* view = nullptr;
  LinearTarget target;
};

std::unique_ptr<Encoding>& encodingSlot() {
  // The slot itself is heap-allocated and never freed, so nothing in it is destroyed at program
  // exit.
  static auto* slot = new std::unique_ptr<Encoding>();
  return *slot;
}

void destroyTarget(filament::Engine& engine, LinearTarget& target) {
  if (target.target != nullptr) engine.destroy(target.target);
  if (target.colour != nullptr) engine.destroy(target.colour);
  if (target.depth != nullptr) engine.destroy(target.depth);
  // Resetting to zero size makes the next size comparison rebuild the target.
  target = LinearTarget{};
}

// Destroys the objects that use the others first: the target, view and scene, then the renderable
// and camera components, then the instance before its material, and the entities last.
void destroy(Encoding& encoding) {
  filament::Engine& engine = *encoding.engine;
  destroyTarget(engine, encoding.target);
  if (encoding.view != nullptr) engine.destroy(encoding.view);
  if (encoding.scene != nullptr) engine.destroy(encoding.scene);
  engine.destroy(encoding.triangle);
  engine.destroyCameraComponent(encoding.cameraEntity);
  if (encoding.instance != nullptr) engine.destroy(encoding.instance);
  if (encoding.material != nullptr) engine.destroy(encoding.material);
  if (encoding.vertices != nullptr) engine.destroy(encoding.vertices);
  if (encoding.indices != nullptr) engine.destroy(encoding.indices);
  utils::EntityManager::get().destroy(encoding.triangle);
  utils::EntityManager::get().destroy(encoding.cameraEntity);
}

std::unique_ptr<Encoding> build(filament::Engine& engine, uint64_t serial) {
  using filament::VertexAttribute;
  auto encoding = std::make_unique<Encoding>();
  encoding->engine = &engine;
  encoding->engineSerial = serial;
  encoding->material =
      filament::Material::Builder().package(kSrgbOutputPackage, sizeof kSrgbOutputPackage).build(engine);
  // On a failed material build the partial Encoding is freed and null comes back, so encodingFor
  // tries again on its next call and callers draw directly meanwhile.
  if (encoding->material == nullptr) return nullptr;
  encoding->instance = encoding->material->createInstance();
  encoding->vertices = filament::VertexBuffer::Builder()
                           .vertexCount(3)
                           .bufferCount(1)
                           .attribute(VertexAttribute::POSITION, 0, filament::VertexBuffer::AttributeType::FLOAT2)
                           .build(engine);
  // No release callback is given; the descriptor points at static constant data, which outlives
  // any upload.
  encoding->vertices->setBufferAt(engine, 0, {kTriangle, sizeof kTriangle});
  encoding->indices = filament::IndexBuffer::Builder()
                          .indexCount(3)
                          .bufferType(filament::IndexBuffer::IndexType::USHORT)
                          .build(engine);
  encoding->indices->setBuffer(engine, {kTriangleIndices, sizeof kTriangleIndices});
  utils::EntityManager& entities = utils::EntityManager::get();
  encoding->triangle = entities.create();
  filament::RenderableManager::Builder(1)
      .boundingBox({{-1, -1, -1}, {1, 1, 1}})
      .material(0, encoding->instance)
      .geometry(0, filament::RenderableManager::PrimitiveType::TRIANGLES, encoding->vertices, encoding->indices, 0, 3)
      .culling(false)
      .castShadows(false)
      .receiveShadows(false)
      .build(engine, encoding->triangle);
  encoding->cameraEntity = entities.create();
  filament::Camera* camera = engine.createCamera(encoding->cameraEntity);
  encoding->scene = engine.createScene();
  encoding->scene->addEntity(encoding->triangle);
  encoding->view = engine.createView();
  encoding->view->setScene(encoding->scene);
  encoding->view->setCamera(camera);
  // The final pass only copies and encodes, so it needs neither post-processing nor shadows.
  encoding->view->setPostProcessingEnabled(false);
  encoding->view->setShadowingEnabled(false);
  return encoding;
}

// The encoding objects of the current engine, built on first use.
Encoding* encodingFor(LayerState& state) {
  std::unique_ptr<Encoding>& slot = encodingSlot();
  if (slot != nullptr && slot->engineSerial != state.engineSerial) slot.reset();  // its engine went with them
  if (slot == nullptr) slot = build(*state.engine, state.engineSerial);
  return slot.get();
}

// A linear half-float colour target (and its depth) of the given size, bound to the final pass.
// Filament hands a material instance's parameters to the driver when a frame begins, so a target
// made during a frame is sampled from the next one on.
bool makeTarget(filament::Engine& engine, Encoding& encoding, uint32_t width, uint32_t height) {
  LinearTarget& target = encoding.target;
  // The old target is freed first, so a failed build leaves no target and a zero size, and the
  // next call retries.
  destroyTarget(engine, target);
  using Usage = filament::Texture::Usage;
  target.colour = filament::Texture::Builder()
                      .width(width)
                      .height(height)
                      .levels(1)
                      .sampler(filament::Texture::Sampler::SAMPLER_2D)
                      .format(filament::Texture::InternalFormat::RGBA16F)
                      .usage(Usage::COLOR_ATTACHMENT | Usage::SAMPLEABLE)
                      .build(engine);
  target.depth = filament::Texture::Builder()
                     .width(width)
                     .height(height)
                     .levels(1)
                     .sampler(filament::Texture::Sampler::SAMPLER_2D)
                     .format(filament::Texture::InternalFormat::DEPTH24)
                     .usage(Usage::DEPTH_ATTACHMENT)
                     .build(engine);
  if (target.colour != nullptr && target.depth != nullptr) {
    target.target = filament::RenderTarget::Builder()
                        .texture(filament::RenderTarget::AttachmentPoint::COLOR, target.colour)
                        .texture(filament::RenderTarget::AttachmentPoint::DEPTH, target.depth)
                        .build(engine);
  }
  // When either texture or the render target failed, whatever was made is freed.
  if (target.target == nullptr) {
    destroyTarget(engine, target);
    return false;
  }
  target.width = width;
  target.height = height;
  // NEAREST sampling of a target at least as large as the viewport copies the pixels one to one.
  encoding.instance->setParameter("linearColour", target.colour,
                                  filament::TextureSampler(filament::TextureSampler::MagFilter::NEAREST));
  return true;
}

// The pixels a View's viewport covers from the target's origin; false for an empty viewport.
bool extentOf(const filament::Viewport& viewport, uint32_t* width, uint32_t* height) {
  // A viewport at left 10, bottom 20, 100 by 50 needs a 110 by 70 target, because the View draws
  // at its offset inside it.
  if (viewport.width == 0 || viewport.height == 0 || viewport.left < 0 || viewport.bottom < 0) return false;
  *width = static_cast<uint32_t>(viewport.left) + viewport.width;
  *height = static_cast<uint32_t>(viewport.bottom) + viewport.height;
  return true;
}

}  // namespace

void prepareOutputEncoding() {
  LayerState& state = layer();
  // With post-processing on, Filament encodes the output itself, so nothing is prepared.
  if (state.postProcessing || state.engine == nullptr || state.currentScene == nullptr) return;
  uint32_t width = 0, height = 0;
  if (!extentOf(state.currentScene->view->getViewport(), &width, &height)) return;
  Encoding* encoding = encodingFor(state);
  if (encoding == nullptr) return;
  // Any size difference rebuilds the target, shrinking included, because it happens before the
  // frame begins and this frame can already sample the result.
  if (encoding->target.width != width || encoding->target.height != height) {
    makeTarget(*state.engine, *encoding, width, height);
  }
}

void drawView(filament::Renderer& renderer, filament::View& view) {
  LayerState& state = layer();
  // Post-processing on (or no engine): the View goes straight to the swap chain.
  if (state.postProcessing || state.engine == nullptr) {
    renderer.render(&view);
    return;
  }
  uint32_t width = 0, height = 0;
  // An empty or negatively offset viewport draws nothing at all.
  if (!extentOf(view.getViewport(), &width, &height)) return;
  Encoding* encoding = encodingFor(state);
  if (encoding == nullptr) {
    renderer.render(&view);
    return;
  }
  LinearTarget& target = encoding->target;
  // Mid-frame the target only grows. A 800 by 600 target and a 1024 by 500 view give a new 1024 by
  // 600 target.
  if (target.target == nullptr || width > target.width || height > target.height) {
    // Grown since the frame began (or never made): the pass samples the new target only from the
    // next frame on, so this frame draws the View straight to the swap chain.
    makeTarget(*state.engine, *encoding, std::max(width, target.width), std::max(height, target.height));
    renderer.render(&view);
    return;
  }
  // The View is drawn now, so it may leave the target at once.
  view.setRenderTarget(target.target);
  renderer.render(&view);
  view.setRenderTarget(nullptr);
  // The final pass covers the same pixels the View drew, sampling them from the same place in the
  // target.
  encoding->view->setViewport(view.getViewport());
  renderer.render(encoding->view);
}

void releaseOutputTarget() {
  std::unique_ptr<Encoding>& slot = encodingSlot();
  LayerState& state = layer();
  // A slot built for another engine is left alone; its objects went with that engine.
  if (slot == nullptr || state.engine != slot->engine || state.engineSerial != slot->engineSerial) return;
  destroyTarget(*state.engine, slot->target);
}

void destroyOutputEncoding() {
  std::unique_ptr<Encoding>& slot = encodingSlot();
  if (slot == nullptr) return;
  // Objects of a replaced engine are only forgotten, never passed to destroy.
  if (layer().engine == slot->engine && layer().engineSerial == slot->engineSerial) destroy(*slot);
  slot.reset();
}

}  // namespace creator3d
