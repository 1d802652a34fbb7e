#pragma once
// Every value that reaches Filament's MaterialInstance::setParameter in this executable, in
// order. The link wraps those functions (CMakeLists.txt): each write is recorded, then handed on.

#include <ostream>
#include <string>
#include <vector>

namespace creator3d::test {

struct ParameterWrite {
  const void* instance;
  std::string name;
  std::vector<float> values;  // booleans as 1 and 0
  bool operator==(const ParameterWrite&) const = default;
};

std::vector<ParameterWrite>& parameterWrites();

inline void PrintTo(const ParameterWrite& write, std::ostream* out) {
  *out << write.name << " =";
  for (float value : write.values) *out << " " << value;
}

}  // namespace creator3d::test
