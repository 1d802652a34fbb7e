// The revision-driven world matrix cache. The parent chain is walked with an explicit stack, so
// a deep hierarchy cannot overflow the call stack.
#include "world_matrix.h"

#include <vector>

#include "tables.h"

namespace engine2d {

namespace {

constexpr size_t kShortChain = 32;
std::vector<Entity2D*> g_longChain;  // reused for chains deeper than kShortChain

// Brings one link up to date from its parent's world matrix and revision.
inline void refresh(Entity2D& e, const Mat23& parentWorld, uint32_t parentRevision) {
  if (e.cachedLocalRevision == e.localRevision && e.cachedParentRevision == parentRevision) return;
  const Mat23 local = mat23FromTransform(e.x, e.y, e.rotation, e.scaleX, e.scaleY);
  e.world = mat23Multiply(parentWorld, local);
  e.cachedLocalRevision = e.localRevision;
  e.cachedParentRevision = parentRevision;
  // 0 stands for "no parent" in the children's caches, so a wrapping counter skips it.
  if (++e.worldRevision == 0) e.worldRevision = 1;
}

// Walks the links from the root (chain[count-1]) down to the entity (chain[0]).
inline Mat23 refreshChain(Entity2D* const* chain, size_t count) {
  Mat23 parentWorld;
  uint32_t parentRevision = 0;
  for (size_t i = count; i-- > 0;) {
    Entity2D& e = *chain[i];
    refresh(e, parentWorld, parentRevision);
    parentWorld = e.world;
    parentRevision = e.worldRevision;
  }
  return parentWorld;
}

}  // namespace

Mat23 entityWorldMatrix(int32_t entity) {
  // Callers check the id; a slip must still not read past the table.
  if (!isLiveEntity(entity)) return Mat23{};
  Entity2D* const table = g_entities.data();
  const size_t tableSize = g_entities.size();
  Entity2D* shortChain[kShortChain];
  size_t count = 0;
  Entity2D* current = &table[entity];
  // Re-parenting refuses cycles; the size bound only guards the loop should one ever appear.
  for (size_t steps = 0; steps < tableSize; ++steps) {
    if (count < kShortChain) {
      shortChain[count++] = current;
    } else {
      if (count == kShortChain) g_longChain.assign(shortChain, shortChain + kShortChain);
      g_longChain.push_back(current);
      ++count;
    }
    const int32_t parent = current->parent;
    if (parent < 1 || static_cast<size_t>(parent) >= tableSize || !table[parent].alive) break;
    current = &table[parent];
  }
  return count <= kShortChain ? refreshChain(shortChain, count)
                              : refreshChain(g_longChain.data(), g_longChain.size());
}

}  // namespace engine2d
