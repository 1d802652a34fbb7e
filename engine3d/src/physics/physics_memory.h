#pragma once
// Where the physics world's large blocks of memory come from. A crowd's step grows Bullet's arrays
// (solver rows, pairs) and the layer's manifold blocks by hundreds of megabytes, and the first
// touch of each 4 KiB page of them cost more than the step's own work (20,000 boxes of 1 m
// arriving together: a second of one step). Large blocks are mappings of their own, advised onto
// 2 MiB pages, which the kernel gives where it offers them (transparent huge pages), with a 512th
// of the faults, and unmapped when freed. Taken from the heap, a block's advice would stay on
// addresses the heap hands out again for small allocations, and the block would not go back to the
// system: once glibc has freed a large block it serves blocks of up to 32 MiB from its heap. Small
// blocks are plain allocations. Internal to the physics part of the layer.

#include <cstddef>

namespace creator3d::physics {

// From now on Bullet allocates through allocateBlock and frees through freeBlock. Once per
// process; blocks Bullet took before are freed as they were, by std::free.
void allocateBulletBlocksOnHugePages();

// A block of at least `size` bytes, aligned for any type; blocks of 4 MiB and more are mappings
// of their own, on huge pages where the kernel offers them. Null when there is no memory.
void* allocateBlock(size_t size);
// Gives back a block of allocateBlock, or one of std::malloc; null does nothing.
void freeBlock(void* block);

// The bytes of the blocks mapped now.
size_t mappedBlockBytes();

}  // namespace creator3d::physics
