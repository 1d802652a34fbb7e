// The 2D renderer against hand-written GL in the same EGL context, in the same run.
// BM_SpritesAgainstHandWrittenGL: 10,000 sprites over 8 textures at 800 × 600 through
//   c2dRenderGL and c2dReadTarget, against the same vertices uploaded and drawn by a plain GL loop
//   and read back the same way. Counter "ratio" = engine / hand-written (aim: <= 1.3).
// BM_BigTilemapAgainstViewSizedTilemap: a 2,000 × 2,000 tilemap against a 100 × 75 one that
//   shows the same view, both through the renderer. Counter "ratio" = big / small (aim: <= 1.2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "c2d.h"
#include "physics/physics_frame.h"
#include "platform/gl/context.h"
#include "platform/gl/gl_api.h"
#include "renderer.h"
#include "tables.h"

namespace {

// The size of the engine's target, the hand-written framebuffer and both read-back buffers: 800 ×
// 600 RGBA is 1,920,000 bytes a frame.
constexpr int kW = 800;
constexpr int kH = 600;

// Wall time of one call of f, in seconds, on the steady clock.
template <typename F>
double secondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Puts the engine back to a known state before each benchmark: destroys every texture from id 1
// up, clears the tables and the renderer's frame state, then sets up GL with the 800 × 600
// viewport, density 1 and an opaque black clear, the same clear colour the hand-written loop uses.
void resetEngine() {
  for (size_t id = 1; id < engine2d::g_textures.size(); ++id) c2dDestroyTexture(static_cast<int32_t>(id));
  engine2d::resetTables();
  engine2d::resetRendererFrameState();
  c2dInitGL();
  c2dSetViewport(kW, kH);
  c2dSetDensity(1);
  c2dSetClearColor(0, 0, 0, 1);
}

// A square texture of one opaque colour: side × side RGBA pixels, so side 32 gives 1,024 pixels or
// 4,096 bytes.
Texture2DId solidTexture(int side, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
  return c2dCreateTextureFromRGBA(pixels.data(), side, side);
}

// Compiles one shader stage from a single source string and returns its handle for the program to
// attach.
GLuint compile(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The plain GL loop: its own framebuffer, program and buffers, fed the engine's own vertices.
struct HandWritten {
  // GL objects owned by this loop and deleted in its destructor; vao, vbo and ibo stay 0 until
  // take runs.
  GLuint fbo = 0, colour = 0, depth = 0, program = 0, vbo = 0, ibo = 0, vao = 0;
  GLint mvp = -1;
  // Copies of the engine's draw list, taken once by take and replayed by every frame.
  std::vector<engine2d::V2D> vertices;
  std::vector<engine2d::Batch> batches;
  // One row of RGBA pixels, scratch space for flipping the read-back image.
  std::vector<uint8_t> row;
  // The camera's clip matrix, handed to the shader with transpose off, so GL reads it column by
  // column.
  float matrix[16] = {};

  // Needs a current GL context: builds an offscreen framebuffer of an RGBA8 colour and a
  // depth-stencil renderbuffer at kW × kH, and a program whose vertex stage takes position,
  // texture coordinate and colour at locations 0, 1 and 2 and whose fragment stage multiplies the
  // texel by the vertex colour.
  HandWritten() {
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kW, kH);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, R"(#version 330 core
      layout(location = 0) in vec2 p; layout(location = 1) in vec2 t; layout(location = 2) in vec4 c;
      uniform mat4 m; out vec2 vt; out vec4 vc;
      void main() { gl_Position = m * vec4(p, 0.0, 1.0); vt = t; vc = c; })"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, R"(#version 330 core
      uniform sampler2D s; in vec2 vt; in vec4 vc; out vec4 o;
      void main() { o = texture(s, vt) * vc; })"));
    glLinkProgram(program);
    mvp = glGetUniformLocation(program, "m");
    row.resize(kW * 4);
  }

  // Must run after the engine has rendered a frame, since it copies the renderer's current vertex
  // and batch lists. Quad k is four vertices drawn as triangles (4k, 4k+1, 4k+2) and (4k, 4k+2,
  // 4k+3); 10,000 sprites give 40,000 vertices and 60,000 indices.
  void take(const engine2d::Scene2D& scene) {
    vertices = engine2d::g_renderer.list.vertices;
    batches = engine2d::g_renderer.list.batches;
    engine2d::cameraClipMatrix(scene.camera, matrix);
    const size_t quads = vertices.size() / 4;
    std::vector<uint32_t> indices;
    for (uint32_t k = 0; k < quads; ++k) {
      indices.insert(indices.end(), {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3});
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Storage only; the vertices themselves are uploaded by every frame, so the upload is timed
    // along with the draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 32), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // Each vertex is 32 bytes: position as 2 floats at offset 0, texture coordinate as 2 floats at
    // 8, colour as 4 floats at 16, matching the shader's locations.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }

  // Draws the copied list into its own framebuffer and reads it into out, which must hold kW × kH
  // × 4 bytes; framebuffer 0 is bound again at the end.
  void frame(uint8_t* out) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Colour blends by source alpha; alpha adds the source alpha to what remains of the
    // destination's.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program);
    glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Re-specifying the storage before the upload is the usual streaming pattern: the previous
    // frame's draws need not finish before the new data goes in.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 32), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * 32), vertices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const engine2d::Batch& b : batches) {
      // Uses the engine's own GL texture for each batch, which is why the renderer's context must
      // be current.
      glBindTexture(GL_TEXTURE_2D, engine2d::g_textures[static_cast<size_t>(b.texture)].image);
      // Each quad owns 6 four-byte indices, 24 bytes: a batch starting at quad 3 reads from byte
      // 72, index 18.
      glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 24));
    }
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, out);
    // glReadPixels gives the bottom row first; swapping row top with row kH-1-top (row 0 with 599,
    // 1 with 598, and so on up to the middle) puts the top row first.
    for (int top = 0, bottom = kH - 1; top < bottom; ++top, --bottom) {
      std::memcpy(row.data(), out + top * kW * 4, kW * 4);
      std::memcpy(out + top * kW * 4, out + bottom * kW * 4, kW * 4);
      std::memcpy(out + bottom * kW * 4, row.data(), kW * 4);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  ~HandWritten() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
  }
};

// Renders the scene once through the engine to warm it and to give the hand-written loop its
// vertices, then each iteration times one hand-written frame and one engine frame with read-back.
// The last two images must match byte for byte, or the run is marked as an error, though its
// counters are still set.
void BM_SpritesAgainstHandWrittenGL(benchmark::State& state) {
  resetEngine();
  if (!c2dGLAvailable()) {
    state.SkipWithError("no GL");
    return;
  }
  const int32_t target = c2dCreateTarget(kW, kH);
  const Scene2DId scene = c2dCreateScene();
  c2dOpenScene(scene);
  Texture2DId textures[8];
  for (int i = 0; i < 8; ++i) textures[i] = solidTexture(32, static_cast<uint8_t>(30 * i), 128, 200);
  // A fixed seed, so every run places the 10,000 sprites at the same points within ±400 × ±300,
  // sprite i taking texture i % 8.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-400, 400), y(-300, 300);
  for (int i = 0; i < 10000; ++i) {
    const Entity2DId e = c2dCreateEntity();
    c2dSetSprite(e, textures[i % 8]);
    c2dSetSpriteSize(e, 16, 16);
    c2dSetPosition(e, x(random), y(random));
    c2dAddEntityToScene(scene, e);
  }
  std::vector<uint8_t> engineOut(kW * kH * 4), handOut(kW * kH * 4);
  // Each engine render gets a time 16 past the one before.
  double now = 1000;
  c2dRenderGL(target, now);  // warm: buffers grown, list built
  // Makes the renderer's context current for the hand-written objects; declared before hand, it
  // outlives hand's destructor, so the deletes run in that context too.
  platform::gl::CurrentScope current(*engine2d::rendererContext());
  HandWritten hand;
  hand.take(engine2d::g_scenes[static_cast<size_t>(scene)]);
  // A first hand-written frame outside the timing, as the engine had its warm render.
  hand.frame(handOut.data());
  double engineSeconds = 0, handSeconds = 0;
  for (auto _ : state) {
    handSeconds += secondsOf([&] { hand.frame(handOut.data()); });
    engineSeconds += secondsOf([&] {
      c2dRenderGL(target, now += 16);
      c2dReadTarget(target, engineOut.data(), static_cast<int64_t>(engineOut.size()));
    });
  }
  if (engineOut != handOut) state.SkipWithError("the engine and the hand-written loop drew different pixels");
  state.counters["ratio"] = engineSeconds / handSeconds;
  state.counters["engine_ms"] = engineSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["hand_ms"] = handSeconds / static_cast<double>(state.iterations()) * 1e3;
  c2dDestroyTarget(target);
}
BENCHMARK(BM_SpritesAgainstHandWrittenGL)->Unit(benchmark::kMillisecond)->Iterations(30);

// A cols × rows map of tiles 0, 1, 2, 3 repeating along the flat index. Because 100 and 2000 are
// both multiples of 4, every row of either map starts with tile 0, so rows of the two maps hold
// the same sequence.
Entity2DId tilemap(Texture2DId atlas, int32_t cols, int32_t rows) {
  std::vector<int32_t> tiles(static_cast<size_t>(cols) * static_cast<size_t>(rows));
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<int32_t>(i % 4);
  return c2dCreateTilemap(atlas, cols, rows, 8, 8, 2, 2, tiles.data(), static_cast<int64_t>(tiles.size()));
}

void BM_BigTilemapAgainstViewSizedTilemap(benchmark::State& state) {
  resetEngine();
  if (!c2dGLAvailable()) {
    state.SkipWithError("no GL");
    return;
  }
  const int32_t target = c2dCreateTarget(kW, kH);
  const Texture2DId atlas = solidTexture(16, 90, 160, 40);
  // Both maps have their bottom-left corner at the origin; the camera shows 0 .. 800 × 0 .. 600.
  const Scene2DId small = c2dCreateScene();
  // 100 × 75 tiles of 8 units cover 800 × 600, exactly the view.
  c2dAddEntityToScene(small, tilemap(atlas, 100, 75));
  c2dCameraSetPosition(small, 400, 300);
  const Scene2DId big = c2dCreateScene();
  // 4,000,000 tiles, 16,000 units on a side.
  const Entity2DId bigMap = tilemap(atlas, 2000, 2000);
  // 8 × 1,925 = 15,400 units down, so the rows at local heights 15,400 to 16,000 cover 0 to 600.
  c2dSetPosition(bigMap, 0, -8.0f * (2000 - 75));  // its last 75 rows lie where the small map is
  c2dAddEntityToScene(big, bigMap);
  c2dCameraSetPosition(big, 400, 300);
  std::vector<uint8_t> smallOut(kW * kH * 4), bigOut(kW * kH * 4);
  double now = 1000;
  // Opens the scene before each render, so each map's timing includes switching to it.
  auto frame = [&](Scene2DId scene, std::vector<uint8_t>& out) {
    c2dOpenScene(scene);
    c2dRenderGL(target, now += 16);
    c2dReadTarget(target, out.data(), static_cast<int64_t>(out.size()));
  };
  // One frame of each outside the timing.
  frame(big, bigOut);
  frame(small, smallOut);
  double smallSeconds = 0, bigSeconds = 0;
  for (auto _ : state) {
    smallSeconds += secondsOf([&] { frame(small, smallOut); });
    bigSeconds += secondsOf([&] { frame(big, bigOut); });
  }
  if (smallOut != bigOut) state.SkipWithError("the two maps showed different views");
  state.counters["ratio"] = bigSeconds / smallSeconds;
  state.counters["big_ms"] = bigSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["small_ms"] = smallSeconds / static_cast<double>(state.iterations()) * 1e3;
  c2dDestroyTarget(target);
}
BENCHMARK(BM_BigTilemapAgainstViewSizedTilemap)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
