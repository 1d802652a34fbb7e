// The world's large blocks, Bullet's arrays among them, are advised onto huge pages: the kernel
// marks their mappings so (the "hg" flag of /proc/self/smaps), whatever pages it then gives.
#include "physics/physics_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace creator3d::test
