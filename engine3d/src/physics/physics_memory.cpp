#include "physics_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace creator3d::physics {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr size_t kAdvisedFrom = 2 * kHugePage;

// Only whole huge pages inside the block are advised: the memory around it is not the block's.
void adviseHugePages(void* block, size_t size) {
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (start + size) & ~(kHugePage - 1);
  // Advice only: where the kernel offers no huge pages the block stays on small ones.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* bulletAllocate(size_t size) { return allocateBlock(size); }
void bulletFree(void* block) { std::free(block); }

}  // namespace

void* allocateBlock(size_t size) {
  void* block = std::malloc(size);
  if (block != nullptr && size >= kAdvisedFrom) adviseHugePages(block, size);
  return block;
}

void allocateBulletBlocksOnHugePages() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(&bulletAllocate, &bulletFree); });
}

}  // namespace creator3d::physics
