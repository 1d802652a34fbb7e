// The world's large blocks, Bullet's arrays among them, are advised onto huge pages: the kernel
// marks their mappings so (the "hg" flag of /proc/self/smaps), whatever pages it then gives. The
// blocks a crowd's manifolds grew go back once the crowd is gone.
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

// The flags of the mapping that holds the address, as /proc/self/smaps lists them.
std::string mappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// An address inside the block on a whole 2 MiB page of it.
const void* wholeHugePageOf(const void* block) {
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  return reinterpret_cast<const void*>((reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1));
}

TEST(PhysicsMemory, LargeBlocksAndBulletsLargeArraysAreAdvisedOntoHugePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "a kernel without huge pages";
  constexpr size_t kLarge = size_t{8} << 20;
  void* block = physics::allocateBlock(kLarge);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(mappingFlags(wholeHugePageOf(block)).find(" hg"), std::string::npos)
      << mappingFlags(wholeHugePageOf(block));
  std::free(block);

  physics::allocateBulletBlocksOnHugePages();
  void* array = btAlignedAlloc(kLarge, 16);
  ASSERT_NE(array, nullptr);
  EXPECT_NE(mappingFlags(wholeHugePageOf(array)).find(" hg"), std::string::npos)
      << mappingFlags(wholeHugePageOf(array));
  btAlignedFree(array);
}

// A crowd's manifolds grow the dispatcher's blocks; once its bodies are gone, so are all but the
// first block.
using ManifoldBlocks = PhysicsLayer;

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

}  // namespace
}  // namespace creator3d::test
