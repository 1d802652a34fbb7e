#include "canvas/surface_table.h"

#include <limits>

namespace vantrel::canvas {

std::optional<int64_t> SurfaceTable::issueId() {
  while (nextId_ != std::numeric_limits<int64_t>::max()) {
    const int64_t id = nextId_++;
    // Never hand out an id that would replace a surface the script drew under its own id.
    if (surfaces_.find(id) == surfaces_.end()) return id;
  }
  return std::nullopt;
}

const Surface* SurfaceTable::find(int64_t id) const {
  auto found = surfaces_.find(id);
  return found == surfaces_.end() ? nullptr : &found->second;
}

}  // namespace vantrel::canvas
