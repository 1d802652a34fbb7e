#pragma once
// The canvas command stream: 32-bit floats of opcodes and operands, and a table of texts.

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::canvas {

enum class Op : int {
  save = 0,
  restore,
  translate,
  scale,
  rotate,
  globalAlpha,
  fillStyle,
  strokeStyle,
  lineWidth,
  lineJoin,
  lineCap,
  font,
  textAlign,
  textBaseline,
  beginPath,
  closePath,
  moveTo,
  lineTo,
  quadraticCurveTo,
  bezierCurveTo,
  arc,
  rect,
  roundRect,
  fill,
  stroke,
  fillRect,
  strokeRect,
  clearRect,
  fillText,
  strokeText,
  drawImage,
};

constexpr int kOpCount = 31;

// Operands of each opcode, by opcode.
constexpr int kOperandCount[kOpCount] = {0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
                                         2, 2, 4, 6, 6, 4, 5, 1, 0, 4, 4, 4, 3, 3, 9};

struct CommandStream {
  std::span<const float> commands;  // only these are replayed: the caller bounds them
  std::span<const std::string> texts;
};

}  // namespace vantrel::canvas
