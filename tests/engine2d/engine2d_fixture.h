// Every test starts from empty tables, as a fresh process would.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "c2d.h"
#include "tables.h"
#include "texture_table.h"

// Fixture for the engine2d tests. Its helpers wrap the C API calls that write into an out array
// and return that array by value, so a test can compare the result directly.
class Engine2D : public testing::Test {
 protected:
  // Resetting in both SetUp and TearDown means no table state carries from one test to the next,
  // even if a test fails halfway.
  void SetUp() override { engine2d::resetTables(); }
  void TearDown() override { engine2d::resetTables(); }

  // A live texture of that pixel size, as the renderer would record it.
  static Texture2DId makeTexture(int32_t width, int32_t height) {
    // Fills the allocated slot directly, so a test gets a live sized texture without any renderer.
    const int32_t id = engine2d::allocTexture();
    engine2d::g_textures[id].alive = true;
    engine2d::g_textures[id].width = width;
    engine2d::g_textures[id].height = height;
    return id;
  }

  static std::array<float, 2> position(Entity2DId e) {
    // The -99 sentinel shows up in a test if the call writes nothing, instead of a plausible zero.
    std::array<float, 2> out{-99, -99};
    c2dGetPosition(e, out.data());
    return out;
  }
  static std::array<float, 2> worldPosition(Entity2DId e) {
    std::array<float, 2> out{-99, -99};
    c2dGetWorldPosition(e, out.data());
    return out;
  }
  static std::array<float, 6> worldMatrix(Entity2DId e) {
    std::array<float, 6> out{};
    c2dGetWorldMatrix(e, out.data());
    return out;
  }
  static std::array<float, 5> localTransform(Entity2DId e) {
    // The five values are x, y, degrees, scale x and scale y, in the order the hierarchy tests
    // read them.
    std::array<float, 5> out{-99, -99, -99, -99, -99};
    c2dGetLocalTransform(e, out.data());
    return out;
  }
  static std::array<float, 2> localToWorld(Entity2DId e, float x, float y) {
    std::array<float, 2> out{-99, -99};
    c2dLocalToWorld(e, out.data(), x, y);
    return out;
  }
  static std::array<float, 2> worldToLocal(Entity2DId e, float x, float y) {
    std::array<float, 2> out{-99, -99};
    c2dWorldToLocal(e, out.data(), x, y);
    return out;
  }
};

// Evaluates the argument once into p_. The do/while(0) lets the macro stand as a single statement
// after an if.
#define EXPECT_POINT_NEAR(actual, ex, ey, tol) \
  do {                                         \
    const auto p_ = (actual);                  \
    EXPECT_NEAR(p_[0], (ex), (tol));           \
    EXPECT_NEAR(p_[1], (ey), (tol));           \
  } while (0)
