#pragma once
// Font files of fonts-dejavu-core, read whole, for registering in tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

inline std::optional<std::vector<std::uint8_t>> dejaVuFile(const std::string& name) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vantrel::testing
