#pragma once
// PNG bytes of straight RGBA pixels, rows top first.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel {

// None when the sizes do not match the bytes or encoding fails.
std::optional<std::vector<uint8_t>> encodeRgbaPng(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

}  // namespace vantrel
