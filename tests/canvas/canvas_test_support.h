/*
 * Builds command streams in code and reads surfaces back for the canvas tests. A Stream collects
 * floats, each opcode followed by its operands, plus a separate list of texts that operands refer
 * to by index; view() wraps both as the CommandStream that Canvas::rasterize replays. pixelAt,
 * near and inkIn read a surface through Canvas::straightRGBA, row by row with four bytes (r, g, b,
 * a) per pixel, and the Pixel constants are the expected colours they are compared with.
 */
#pragma once
// Helpers for canvas tests: streams built in code and pixels read back as straight RGBA.

#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace vantrel::canvas::testing {

struct Stream {
  std::vector<float> commands;
  std::vector<std::string> texts;

  // Nothing checks the operand count here; the caller must pass exactly as many operands as the
  // opcode reads, or the following opcodes shift.
  Stream& op(Op code, std::initializer_list<float> operands = {}) {
    commands.push_back(static_cast<float>(code));
    commands.insert(commands.end(), operands);
    return *this;
  }
  Stream& raw(std::initializer_list<float> values) {
    commands.insert(commands.end(), values);
    return *this;
  }
  // Adds a text and returns its index as an operand.
  float text(std::string value) {
    texts.push_back(std::move(value));
    // Equal texts are not merged: every call appends and returns a new index, the first call
    // giving 0.
    return static_cast<float>(texts.size() - 1);
  }
  Stream& fillStyle(const std::string& color) { return op(Op::fillStyle, {text(color)}); }
  Stream& strokeStyle(const std::string& color) { return op(Op::strokeStyle, {text(color)}); }
  Stream& fillRect(float x, float y, float w, float h) { return op(Op::fillRect, {x, y, w, h}); }
  CommandStream view() const { return CommandStream{commands, texts}; }
};

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
};

inline Pixel pixelAt(const Canvas& canvas, int64_t id, int x, int y) {
  std::optional<StraightPixels> pixels = canvas.straightRGBA(id);
  // A missing surface or a pixel off the surface records a non-fatal failure and returns an
  // all-zero pixel, so the test goes on and its later checks still report.
  if (!pixels || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) {
    ADD_FAILURE() << "no pixel " << x << "," << y << " in surface " << id;
    return {};
  }
  const uint8_t* p = pixels->data.data() + (static_cast<size_t>(y) * static_cast<size_t>(pixels->width) + static_cast<size_t>(x)) * 4;
  return Pixel{p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 3) {
  // Each channel must lie within the tolerance, inclusive; the default 3 absorbs rounding and
  // antialiasing, while 0 demands exact values.
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << actual.r << "," << actual.g << "," << actual.b << ","
                                       << actual.a << ") expected (" << expected.r << "," << expected.g << ","
                                       << expected.b << "," << expected.a << ")";
}

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};

// Counts pixels whose alpha is above the threshold, in a rectangle of pixels.
inline int inkIn(const Canvas& canvas, int64_t id, int x0, int y0, int x1, int y1, int threshold = 64) {
  std::optional<StraightPixels> pixels = canvas.straightRGBA(id);
  // -1 for an unknown surface keeps it apart from a count of zero on a real one.
  if (!pixels) return -1;
  int count = 0;
  // The rectangle is half-open, x0 ≤ x < x1 and y0 ≤ y < y1, clipped to the surface, so
  // coordinates outside it simply count nothing.
  for (int y = std::max(y0, 0); y < std::min(y1, pixels->height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, pixels->width); ++x) {
      // Byte 3 of each pixel is alpha; the test is strictly greater, so a threshold of 0 counts
      // any ink at all.
      if (pixels->data[(static_cast<size_t>(y) * static_cast<size_t>(pixels->width) + static_cast<size_t>(x)) * 4 + 3] > threshold) ++count;
    }
  }
  return count;
}

}  // namespace vantrel::canvas::testing
