#include "physics_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace creator3d::physics {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr size_t kMappedFrom = 2 * kHugePage;

uintptr_t roundUp(uintptr_t value, uintptr_t to) { return (value + to - 1) & ~(to - 1); }

// The mapped blocks and their lengths; freeBlock tells them from the heap's by this.
struct Mapped {
  std::mutex lock;
  std::unordered_map<void*, size_t> lengths;
  size_t bytes = 0;
};

Mapped& mapped() {
  static auto* blocks = new Mapped();  // Bullet may free blocks as the process ends
  return *blocks;
}

// Starting on a huge page boundary, so that all but the last part of it can be huge pages: the
// mapping is made a huge page longer and cut there. The last part, short of a huge page, stays on
// small pages, each taken only when touched.
void* mapBlock(size_t size) {
  static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const size_t length = roundUp(size, kPage);
  void* const made = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (made == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(made);
  const uintptr_t first = roundUp(start, kHugePage);
  if (first > start) munmap(made, first - start);
  if (const uintptr_t after = start + kHugePage - first; after > 0) {
    munmap(reinterpret_cast<void*>(first + length), after);
  }
  void* const block = reinterpret_cast<void*>(first);
  // Advice only: where the kernel offers no huge pages the block stays on small ones.
  madvise(block, length, MADV_HUGEPAGE);
  Mapped& blocks = mapped();
  std::lock_guard guard(blocks.lock);
  blocks.lengths.emplace(block, length);
  blocks.bytes += length;
  return block;
}

void* bulletAllocate(size_t size) { return allocateBlock(size); }
void bulletFree(void* block) { freeBlock(block); }

}  // namespace

void* allocateBlock(size_t size) { return size >= kMappedFrom ? mapBlock(size) : std::malloc(size); }

void freeBlock(void* block) {
  if (block == nullptr) return;
  size_t length = 0;
  {
    Mapped& blocks = mapped();
    std::lock_guard guard(blocks.lock);
    if (const auto found = blocks.lengths.find(block); found != blocks.lengths.end()) {
      length = found->second;
      blocks.bytes -= length;
      blocks.lengths.erase(found);
    }
  }
  if (length != 0) {
    munmap(block, length);
  } else {
    std::free(block);
  }
}

size_t mappedBlockBytes() {
  Mapped& blocks = mapped();
  std::lock_guard guard(blocks.lock);
  return blocks.bytes;
}

void allocateBulletBlocksOnHugePages() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(&bulletAllocate, &bulletFree); });
}

}  // namespace creator3d::physics
