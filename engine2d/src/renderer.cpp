// The scene pass: program, sampler, GPU buffers grown geometrically, one upload, one draw per batch.
#include <array>
#include <string>

#include "platform/gl/buffers.h"
#include "platform/gl/context.h"
#include "platform/gl/draw_state.h"
#include "platform/gl/program.h"
#include "platform/gl/texture.h"
#include "platform/print_line.h"
#include "renderer.h"
#include "texture_table.h"

namespace engine2d {

// The renderer's process-wide state: frame time, the reused draw list, the index pattern and the
// quad capacity of the GPU buffers.
RendererState g_renderer;

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec4 colour;
uniform mat4 mvp;
out vec2 vTexcoord;
out vec4 vColour;
void main() {
  gl_Position = mvp * vec4(position, 0.0, 1.0);
  vTexcoord = texcoord;
  vColour = colour;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D spriteTexture;
in vec2 vTexcoord;
in vec4 vColour;
out vec4 fragColour;
void main() {
  fragColour = texture(spriteTexture, vTexcoord) * vColour;
}
)";

// GPU objects shared by every scene pass; tried records that a program build was attempted, so a
// failing shader is built only once.
struct GpuObjects {
  bool tried = false;
  platform::gl::Program program;
  int mvpLocation = -1;
  platform::gl::Sampler sampler;
  platform::gl::Buffer vertices;
  platform::gl::Buffer indices;
  platform::gl::VertexArray layout;
};

GpuObjects& gpu() {
  // Never destroyed: the context outlives every frame and is not torn down at exit.
  static GpuObjects* const objects = new GpuObjects();
  return *objects;
}

// Program and sampler, made with the first pass.
bool ensureProgram(GpuObjects& g) {
  // After the first attempt the result is cached: a failed build stays failed, and every later
  // pass returns here without retrying or drawing.
  if (g.tried) return static_cast<bool>(g.program);
  g.tried = true;
  std::string log;
  g.program = platform::gl::Program::build(kVertexShader, kFragmentShader, {"position", "texcoord", "colour"}, &log);
  if (!g.program) {
    platform::printLine("[creator-2d] sprite shader failed: " + log);
    return false;
  }
  g.mvpLocation = g.program.uniformLocation("mvp");
  g.program.use();
  // The sampler uniform is set once to texture unit 0 while the program is in use.
  g.program.setInt(g.program.uniformLocation("spriteTexture"), 0);
  return true;
}

// Grows the two buffers to hold `quads` quads: first 1024, then doubling, or straight to the need.
bool ensureCapacity(GpuObjects& g, int32_t quads) {
  if (g_renderer.capacity >= quads) return true;
  // Examples: capacity 0 and 300 quads needed gives 1024; capacity 1024 and 1500 needed gives
  // 2048; capacity 1024 and 5000 needed gives 5000.
  int32_t capacity = g_renderer.capacity == 0 ? 1024 : g_renderer.capacity * 2;
  if (capacity < quads) capacity = quads;
  const auto count = static_cast<size_t>(capacity);
  std::vector<uint32_t>& indices = g_renderer.indices;
  indices.resize(count * 6);
  // Quad k uses vertices 4k..4k+3 as triangles (0,1,2) and (0,2,3): for k = 2, base 8 gives 8, 9,
  // 10, 8, 10, 11.
  for (size_t k = 0; k < count; ++k) {
    const auto base = static_cast<uint32_t>(4 * k);
    const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(6 * k));
  }
  // The old vertex array is dropped before the buffers it was built on are replaced.
  g.layout = platform::gl::VertexArray();
  g.vertices = platform::gl::Buffer::make(platform::gl::Buffer::Kind::Vertex, platform::gl::Buffer::Usage::Stream,
                                          count * 4 * sizeof(V2D), nullptr);
  g.indices = platform::gl::Buffer::make(platform::gl::Buffer::Kind::Index, platform::gl::Buffer::Usage::Immutable,
                                         indices.size() * sizeof(uint32_t), indices.data());
  // If either buffer fails, both are dropped and capacity goes back to 0, so the next pass tries
  // again from 1024 or the need.
  if (!g.vertices || !g.indices) {
    g.vertices = platform::gl::Buffer();
    g.indices = platform::gl::Buffer();
    g_renderer.capacity = 0;
    return false;
  }
  g.layout = platform::gl::VertexArray::make(g.vertices, platform::gl::kSpriteVertexStride,
                                             platform::gl::spriteVertexLayout(), g.indices);
  g_renderer.capacity = capacity;
  return true;
}

}  // namespace

void rendererDrawScene(const Scene2D& scene) {
  GpuObjects& g = gpu();
  DrawList& list = g_renderer.list;
  buildDrawList(scene, list);
  // Four vertices per quad; an empty list returns before any GL object is made.
  const auto quads = static_cast<int32_t>(list.vertices.size() / 4);
  if (quads == 0) return;
  // If the program or the buffers are missing, the pass draws nothing; the draw list is still
  // rebuilt.
  if (!ensureProgram(g) || !ensureCapacity(g, quads)) return;
  g.vertices.update(list.vertices.data(), list.vertices.size() * sizeof(V2D));
  std::array<float, 16> mvp{};
  cameraClipMatrix(scene.camera, mvp.data());
  // The sampler is rebuilt only when missing or when g_linearFilter no longer matches the one it
  // was made with.
  if (!g.sampler || g.sampler.linear() != g_linearFilter) g.sampler = platform::gl::Sampler::make(g_linearFilter);

  platform::gl::applySpriteDrawState();
  g.program.use();
  g.program.setMatrix(g.mvpLocation, mvp.data());
  g.layout.bind();
  g.sampler.bind();
  for (const Batch& batch : list.batches) {
    const Texture2D* texture = liveTexture(batch.texture);
    // Batches with no quads, a dead texture id or no GPU image are skipped; the rest still draw.
    if (batch.quadCount == 0 || texture == nullptr || texture->image == 0) continue;
    platform::gl::bindTexture(texture->image);
    // Offsets and counts are in indices, six per quad: a batch starting at quad 10 with 3 quads
    // draws indices 60 to 77.
    platform::gl::drawTriangles(static_cast<size_t>(batch.firstQuad) * 6, static_cast<size_t>(batch.quadCount) * 6);
  }
  platform::gl::VertexArray::unbind();
}

void resetRendererFrameState() {
  g_renderer.previousMs = 0;
  g_renderer.list = DrawList{};
  g_renderer.indices.clear();
  g_renderer.capacity = 0;
  GpuObjects& g = gpu();
  // GPU buffers are released only if they exist, with the context made current; the program and
  // sampler are kept.
  if (g.vertices || g.indices) {
    platform::gl::CurrentScope current(*rendererContext());
    g.layout = platform::gl::VertexArray();
    g.vertices = platform::gl::Buffer();
    g.indices = platform::gl::Buffer();
  }
}

}  // namespace engine2d
