// CSS gradient texts (linear and radial) into the flat records the host draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui_core.h"

namespace cuicore {

struct GradientParseResult {
  bool ok = false;
  std::string error;       // empty on success
  size_t errorOffset = 0;  // where in the parsed text the failing piece starts
  CUIGradient gradient{};  // its stops pointer is left null
  std::vector<CUIGradientStop> stops;
};

// Exactly one gradient function.
GradientParseResult parseGradientString(const char* text);

namespace gradient_detail {

struct Segment {
  std::string_view text;
  size_t offset;
};

// Cut at commas outside parentheses; always at least one segment.
std::vector<Segment> splitTopLevelCommas(std::string_view text, size_t baseOffset);
// Cut at runs of white space outside parentheses; no empty pieces.
std::vector<std::string_view> splitTopLevelSpaces(std::string_view text);
std::string_view trim(std::string_view text);
// Sign, digits and an optional fraction; no exponent.
bool parseNumber(std::string_view text, size_t& position, float& value);
uint32_t sideBit(std::string_view text);
// kind 0 horizontal keyword, 1 vertical keyword, 2 anything else.
bool radialPosToken(std::string_view text, int& kind, float& value);
bool parseRadialPrefix(const std::vector<std::string_view>& pieces, uint32_t& shape,
                       uint32_t& extent, float& cx, float& cy, float& rx, float& ry,
                       uint32_t& rUnitX, uint32_t& rUnitY);

}  // namespace gradient_detail
}  // namespace cuicore
