#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vectorine {

// 0xRRGGBB of an SVG/CSS colour keyword, case-insensitive.
std::optional<std::uint32_t> lookupNamedColor(std::string_view name);

}  // namespace vectorine
