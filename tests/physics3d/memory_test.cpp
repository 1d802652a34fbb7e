// The world's large blocks, Bullet's arrays among them, are mappings of their own advised onto huge
// pages: the kernel marks them so (the "hg" flag of /proc/self/smaps), whatever pages it then
// gives, and they are unmapped when freed, so the advice never lands on the heap, whose addresses
// small allocations reuse. The blocks a crowd's manifolds grew go back once the crowd is gone, and
// every block of a world once the world is.
#include "physics/physics_memory.h"
#include "physics_fixture.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace creator3d::test {
namespace {

struct Mapping {
  uintptr_t start = 0, end = 0;
  std::string name;  // "[heap]", a file, or empty for anonymous memory
  bool hugePages = false;  // advised onto huge pages

  bool holds(const void* address) const {
    const auto at = reinterpret_cast<uintptr_t>(address);
    return start <= at && at < end;
  }
};

// The process's mappings as /proc/self/smaps lists them.
std::vector<Mapping> mappings() {
  std::vector<Mapping> all;
  std::ifstream smaps("/proc/self/smaps");
  for (std::string line; std::getline(smaps, line);) {
    Mapping m;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> m.start >> dash >> m.end && dash == '-' && line.find(':') > line.find(' ')) {
      std::string skip;
      fields >> skip >> skip >> skip >> skip;  // permissions, offset, device, inode
      std::getline(fields >> std::ws, m.name);
      all.push_back(m);
    } else if (!all.empty() && line.rfind("VmFlags:", 0) == 0) {
      all.back().hugePages = (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return all;
}

const Mapping* mappingOf(const std::vector<Mapping>& all, const void* address) {
  for (const Mapping& m : all) {
    if (m.holds(address)) return &m;
  }
  return nullptr;
}

std::vector<Mapping> advised() {
  std::vector<Mapping> found;
  for (const Mapping& m : mappings()) {
    if (m.hugePages) found.push_back(m);
  }
  return found;
}

bool heapAdvised() {
  for (const Mapping& m : mappings()) {
    if (m.name == "[heap]" && m.hugePages) return true;
  }
  return false;
}

bool kernelWithHugePages() { return static_cast<bool>(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")); }

constexpr size_t kLarge = size_t{8} << 20;

// Once glibc has freed a large mapped block, it serves blocks of that size from its heap.
void raiseTheHeapsMappingThreshold() {
  void* large = std::malloc(size_t{24} << 20);
  ASSERT_NE(large, nullptr);
  static_cast<volatile char*>(large)[0] = 1;
  std::free(large);
}

TEST(PhysicsMemory, LargeBlocksAreMappingsOfTheirOwnOnHugePagesAndGoWhenFreed) {
  if (!kernelWithHugePages()) GTEST_SKIP() << "a kernel without huge pages";
  raiseTheHeapsMappingThreshold();
  const size_t before = physics::mappedBlockBytes();
  physics::allocateBulletBlocksOnHugePages();
  void* const block = physics::allocateBlock(kLarge);
  void* const array = btAlignedAlloc(kLarge, 16);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(array, nullptr);
  const std::vector<Mapping> all = mappings();
  for (const void* at : {block, array}) {
    const Mapping* m = mappingOf(all, at);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->name, "[heap]");
    EXPECT_TRUE(m->hugePages) << m->name;
  }
  EXPECT_GE(physics::mappedBlockBytes(), before + 2 * kLarge);
  EXPECT_FALSE(heapAdvised());
  physics::freeBlock(block);
  btAlignedFree(array);
  for (const Mapping& m : advised()) {
    EXPECT_FALSE(m.holds(block) || m.holds(array)) << "a block's mapping outlives it";
  }
  EXPECT_EQ(physics::mappedBlockBytes(), before);
  // Small blocks are the heap's, and freed alike.
  void* const small = physics::allocateBlock(4096);
  ASSERT_NE(small, nullptr);
  physics::freeBlock(small);
  EXPECT_EQ(physics::mappedBlockBytes(), before);
}

using ManifoldBlocks = PhysicsLayer;

// A crowd's manifolds grow the dispatcher's blocks; once its bodies are gone, so are all but the
// first block.
TEST_F(ManifoldBlocks, TheBlocksACrowdsManifoldsGrewGoWithTheCrowd) {
  physicsConfigure(0, -9.81f, 0, 4096);
  const BodyId floor = physicsCreateBox(entityAt(0, -0.5f, 0), 20, 0.5f, 20, 0, 0);
  std::vector<BodyId> boxes;
  for (int i = 0; i < 400; ++i) {
    boxes.push_back(physicsCreateBox(entityAt(0.9f * (i % 20) - 9, 0.5f, 0.9f * (i / 20) - 9), 0.5f, 0.5f, 0.5f, 2, 0));
  }
  frames(2);
  const physics::ContactDispatcher& dispatcher = *physics::world()->dispatcher;
  ASSERT_GT(dispatcher.getNumManifolds(), 1000);
  EXPECT_GT(dispatcher.manifoldBlocks(), 2u);
  for (const BodyId box : boxes) physicsRemoveBody(box);
  physicsRemoveBody(floor);
  EXPECT_EQ(dispatcher.getNumManifolds(), 0);
  EXPECT_EQ(dispatcher.manifoldBlocks(), 1u);
  // The world goes on making pairs in what is left.
  const BodyId a = physicsCreateBox(entityAt(0, 0, 0), 0.5f, 0.5f, 0.5f, 2, 0);
  const BodyId b = physicsCreateBox(entityAt(0, 0.9f, 0), 0.5f, 0.5f, 0.5f, 2, 0);
  frames(1);
  EXPECT_EQ(dispatcher.getNumManifolds(), 1);
  physicsRemoveBody(a);
  physicsRemoveBody(b);
}

// 2,000 boxes of 1 m packed 0.9 m apart in a cube, each touching its 26 neighbours: their
// manifolds and the solver's rows fill blocks of many megabytes. Once the crowd and its world are
// gone no mapping of those blocks is left, and the heap never carried their advice.
TEST_F(ManifoldBlocks, NoMappingOfACrowdsBlocksOutlivesItsWorld) {
  if (!kernelWithHugePages()) GTEST_SKIP() << "a kernel without huge pages";
  raiseTheHeapsMappingThreshold();
  const std::vector<Mapping> before = advised();
  physicsConfigure(0, 0, 0, 4096);
  const size_t mappedBefore = physics::mappedBlockBytes();
  std::vector<BodyId> boxes;
  for (int i = 0; i < 2000; ++i) {
    const EntityId e = entityAt(0.9f * static_cast<float>(i % 13), 0.9f * static_cast<float>((i / 13) % 13),
                                0.9f * static_cast<float>(i / 169));
    boxes.push_back(physicsCreateBox(e, 0.5f, 0.5f, 0.5f, 2, 0));
    ASSERT_NE(boxes.back(), 0u);
  }
  frames(2);
  ASSERT_GT(physics::world()->dispatcher->getNumManifolds(), 10000);
  std::vector<Mapping> crowds;
  for (const Mapping& m : advised()) {
    bool known = false;
    for (const Mapping& old : before) known = known || (old.start == m.start && old.end == m.end);
    if (!known) crowds.push_back(m);
  }
  ASSERT_FALSE(crowds.empty()) << "the crowd's blocks are advised";
  EXPECT_GE(physics::mappedBlockBytes(), size_t{4} << 20);
  EXPECT_FALSE(heapAdvised());
  for (const BodyId box : boxes) physicsRemoveBody(box);
  physicsShutdown();
  EXPECT_EQ(physics::mappedBlockBytes(), mappedBefore);
  for (const Mapping& m : advised()) {
    for (const Mapping& crowd : crowds) {
      EXPECT_FALSE(m.start < crowd.end && crowd.start < m.end) << "a mapping of the crowd's blocks is left";
    }
  }
  EXPECT_FALSE(heapAdvised());
}

}  // namespace
}  // namespace creator3d::test
