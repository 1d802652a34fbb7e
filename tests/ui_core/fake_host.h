// A recording host: one callback of every type under every registry name (and a few names the
// registry does not know), a transform callback and a measure callback with scripted sizes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui_core.h"

namespace fakehost {

enum class Kind { Float, String, Color, Reset, Matrix, Measure, Gradients };

struct Call {
  Kind kind = Kind::Float;
  std::string prop;  // empty for the matrix and measure callbacks
  int32_t screenId = 0;
  CUINodeRef node = nullptr;
  float number = 0;
  uint32_t color = 0;
  std::string text;
  std::array<float, 9> matrix{};
  uint8_t widthMode = 0;
  uint8_t heightMode = 0;
  float height = 0;
  const CUIGradient* gradients = nullptr;  // the core's own array, as handed over
  uint32_t gradientCount = 0;
  // Copies of the records, readable after the call (their stops pointers are not).
  std::vector<CUIGradient> gradientRecords;
};

// Names outside the registry that still get callbacks.
inline constexpr const char* kExtraNames[] = {"customProp", "elevation"};

// Registers the per-name callbacks once per process (later registrations would be ignored)
// and puts back the measure and transform callbacks; clears the log.
void install();

std::vector<Call>& calls();
void clear();
// The calls of one kind for one property, in order.
std::vector<Call> callsFor(Kind kind, const std::string& prop);
std::vector<Call> callsOf(Kind kind);

// Sizes the measure callback answers with, per node; unknown nodes measure 0 x 0.
void setMeasuredSize(CUINodeRef node, float width, float height);
int64_t packSize(float width, float height);

}  // namespace fakehost
