#pragma once
// Surfaces by id, and the one counter that issues ids for new surfaces.

#include "canvas/canvas_bitmap.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace vantrel::canvas {

class SurfaceTable {
 public:
  explicit SurfaceTable(int64_t firstId = 1) : nextId_(firstId) {}

  // The next id, skipping ids under which a surface is stored (a script may have drawn into an
  // id before the counter reached it). None once the counter has reached the largest value.
  std::optional<int64_t> issueId();

  void store(int64_t id, Surface surface) { surfaces_[id] = std::move(surface); }
  const Surface* find(int64_t id) const;
  void remove(int64_t id) { surfaces_.erase(id); }

  int64_t nextId() const { return nextId_; }
  size_t size() const { return surfaces_.size(); }

 private:
  std::unordered_map<int64_t, Surface> surfaces_;
  int64_t nextId_;
};

}  // namespace vantrel::canvas
