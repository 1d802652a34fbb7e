// The revision-driven world matrix cache. The parent chain is walked with an explicit stack, so
// a deep hierarchy cannot overflow the call stack.
#include "world_matrix.h"

#include <vector>

#include "tables.h"

namespace engine2d {

namespace {
std::vector<int32_t> g_chain;  // reused: entity, its parent, ... up to the root
}

Mat23 entityWorldMatrix(int32_t entity) {
  g_chain.clear();
  int32_t current = entity;
  // Re-parenting refuses cycles; the size bound only guards the loop should one ever appear.
  while (g_chain.size() < g_entities.size()) {
    g_chain.push_back(current);
    const int32_t parent = g_entities[current].parent;
    if (!isLiveEntity(parent)) break;
    current = parent;
  }

  Mat23 parentWorld;
  uint32_t parentRevision = 0;
  for (size_t i = g_chain.size(); i-- > 0;) {
    Entity2D& e = g_entities[g_chain[i]];
    if (e.cachedLocalRevision != e.localRevision || e.cachedParentRevision != parentRevision) {
      const Mat23 local = mat23FromTransform(e.x, e.y, e.rotation, e.scaleX, e.scaleY);
      e.world = mat23Multiply(parentWorld, local);
      e.cachedLocalRevision = e.localRevision;
      e.cachedParentRevision = parentRevision;
      // 0 stands for "no parent" in the children's caches, so a wrapping counter skips it.
      if (++e.worldRevision == 0) e.worldRevision = 1;
    }
    parentWorld = e.world;
    parentRevision = e.worldRevision;
  }
  return g_entities[entity].world;
}

}  // namespace engine2d
