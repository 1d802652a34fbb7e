// Every render test starts from empty tables and a fresh frame clock, draws into its own target
// and reads real pixels back through the engine's GL context (no display needed).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "c2d.h"
#include "physics/physics_frame.h"
#include "renderer.h"
#include "tables.h"
#include "texture_table.h"

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Straight RGBA pixels of one colour, or of a w × h grid of colours given row by row.
inline std::vector<uint8_t> solidPixels(int w, int h, Rgba c) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) {
    pixels.insert(pixels.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
                                 static_cast<uint8_t>(c.a)});
  }
  return pixels;
}

inline std::vector<uint8_t> gridPixels(int w, int h, const std::vector<Rgba>& cells) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) {
    const Rgba& c = cells[static_cast<size_t>(i)];
    pixels.insert(pixels.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
                                 static_cast<uint8_t>(c.a)});
  }
  return pixels;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class Render2D : public testing::Test {
 protected:
  static constexpr int kW = 200;
  static constexpr int kH = 100;

  void SetUp() override {
    clean();
    ASSERT_TRUE(c2dGLAvailable()) << "no EGL context: see VANTREL_2D_GL";
    c2dInitGL();
    c2dSetViewport(kW, kH);
    c2dSetDensity(1);
    c2dSetClearColor(0, 0, 0, 1);
    target = c2dCreateTarget(kW, kH);
    ASSERT_NE(target, 0);
    pixels.assign(static_cast<size_t>(kW) * kH * 4, 0);
  }

  void TearDown() override {
    c2dDestroyTarget(target);
    clean();
  }

  static void clean() {
    for (size_t id = 1; id < engine2d::g_textures.size(); ++id) c2dDestroyTexture(static_cast<int32_t>(id));
    engine2d::resetPhysics();
    engine2d::resetTables();
    engine2d::resetRendererFrameState();
  }

  // A scene opened with its camera at the view's centre showing world (0, 0).
  static Scene2DId openScene() {
    const Scene2DId scene = c2dCreateScene();
    c2dOpenScene(scene);
    return scene;
  }

  static Texture2DId texture(int w, int h, Rgba c) {
    const std::vector<uint8_t> p = solidPixels(w, h, c);
    return c2dCreateTextureFromRGBA(p.data(), w, h);
  }

  static Entity2DId sprite(Scene2DId scene, Texture2DId tex, float x, float y, float w, float h) {
    const Entity2DId e = c2dCreateEntity();
    c2dSetSprite(e, tex);
    c2dSetSpriteSize(e, w, h);
    c2dSetPosition(e, x, y);
    c2dAddEntityToScene(scene, e);
    return e;
  }

  void render(double nowMs = 0) {
    if (nowMs == 0) nowMs = (clock += 16);
    c2dRenderGL(target, nowMs);
    ASSERT_TRUE(c2dReadTarget(target, pixels.data(), static_cast<int64_t>(pixels.size())));
  }

  Rgba at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4;
    return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }

  // The view pixel that shows a world point, through the camera conversion scripts use.
  static std::array<int, 2> viewPixel(Scene2DId scene, float wx, float wy, float density) {
    float out[2] = {0, 0};
    c2dCameraWorldToScreen(scene, out, wx, wy);
    return {static_cast<int>(out[0] * density), static_cast<int>(out[1] * density)};
  }

  int32_t target = 0;
  double clock = 1000;
  std::vector<uint8_t> pixels;
};

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}
