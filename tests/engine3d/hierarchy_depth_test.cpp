// Hierarchies scripts build through setParent stay within the depth the engine updates by
// recursion, and their subtrees are walked and destroyed whole.
#include "hierarchy_depth.h"
#include "layer_fixture.h"

#include <utils/EntityManager.h>

#include <string>
#include <vector>

namespace creator3d::test {
namespace {

using Hierarchy = NoopLayer;

// A chain of `length` entities made by setParent, each under the one before; the entities.
std::vector<EntityId> chain(size_t length) {
  // The first entity is a root and each later one is given the entity made just before it as
  // parent, so the entity at index k has depth k.
  std::vector<EntityId> made{createEntity()};
  while (made.size() < length) {
    made.push_back(createEntity());
    setParent(made.back(), made[made.size() - 2], false);
  }
  return made;
}

// Counts ancestors until getParent returns 0, so a root has depth 0.
size_t depthOf(EntityId entity) {
  size_t depth = 0;
  for (EntityId at = getParent(entity); at != 0; at = getParent(at)) ++depth;
  return depth;
}

// Of kMaxHierarchyDepth + 2 entities, the one at index kMaxHierarchyDepth sits exactly at the
// bound; the last one's setParent is refused, so it stays a root, and that single refusal prints
// exactly one line.
TEST_F(Hierarchy, SetParentRefusesADeeperHierarchyWithALine) {
  testing::internal::CaptureStdout();
  const std::vector<EntityId> entities = chain(kMaxHierarchyDepth + 2);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(depthOf(entities[kMaxHierarchyDepth]), kMaxHierarchyDepth) << "the deepest the bound allows";
  EXPECT_EQ(getParent(entities[kMaxHierarchyDepth + 1]), 0u);
  EXPECT_EQ(printed, "[creator-gl] setParent refused: the hierarchy would be more than " +
                         std::to_string(kMaxHierarchyDepth) + " levels deep\n");
}

// A move counts the new parent's depth, one for the link, and the moved subtree's own height:
// under upper.back() that is 299 + 1 + 299 = 599 and refused, under upper[200] it is 500, taken
// and landing the deepest entity at exactly kMaxHierarchyDepth.
TEST_F(Hierarchy, TheSubtreeMovedCountsWithItsDepth) {
  const std::vector<EntityId> upper = chain(300);
  const std::vector<EntityId> lower = chain(300);  // 299 levels below its top
  testing::internal::CaptureStdout();
  setParent(lower.front(), upper.back(), true);
  EXPECT_EQ(getParent(lower.front()), 0u) << "299 + 1 + 299 levels";
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  setParent(lower.front(), upper[200], true);
  EXPECT_EQ(getParent(lower.front()), upper[200]) << "200 + 1 + 299 levels";
  EXPECT_EQ(depthOf(lower.back()), kMaxHierarchyDepth);
  // Moving it higher up is always taken.
  setParent(lower.front(), upper[3], false);
  EXPECT_EQ(getParent(lower.front()), upper[3]);
}

// A spine at the full depth bound with 20 leaves on each entity; the leaves come from makeEntity,
// which parents through the TransformManager without the depth check.
TEST_F(Hierarchy, DestroyingAWideAndDeepSubtreeDestroysEveryEntityOfIt) {
  const std::vector<EntityId> spine = chain(kMaxHierarchyDepth);
  std::vector<EntityId> all = spine;
  for (const EntityId at : spine) {
    for (int leaf = 0; leaf < 20; ++leaf) all.push_back(makeEntity(at));
  }
  const EntityId outside = createEntity();
  std::vector<uint32_t> visited;
  // A static pointer, because the captureless lambda passed to traverse can reach only globals and
  // statics.
  static std::vector<uint32_t>* into = nullptr;
  into = &visited;
  traverse(spine.front(), [](EntityId entity) { into->push_back(entity); });
  // traverse visits every descendant once and not the root itself, hence one fewer than all.
  EXPECT_EQ(visited.size(), all.size() - 1) << "every descendant once";
  // Destroying the root must take every entity below it, while the unrelated entity made after
  // stays alive.
  destroyEntity(spine.front());
  utils::EntityManager& manager = utils::EntityManager::get();
  for (const EntityId entity : all) EXPECT_FALSE(manager.isAlive(toEntity(entity))) << entity;
  EXPECT_TRUE(manager.isAlive(toEntity(outside)));
}

}  // namespace
}  // namespace creator3d::test
