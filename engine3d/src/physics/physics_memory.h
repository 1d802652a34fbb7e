#pragma once
// Where the physics world's large blocks of memory come from. A crowd's step grows Bullet's arrays
// (solver rows, pairs) and the layer's manifold blocks by hundreds of megabytes, and the first
// touch of each 4 KiB page of them cost more than the step's own work (20,000 boxes of 1 m
// arriving together: a second of one step). Large blocks are advised onto 2 MiB pages, which the
// kernel gives where it offers them (transparent huge pages), with a 512th of the faults; small
// ones are plain allocations. Internal to the physics part of the layer.

#include <cstddef>

namespace creator3d::physics {

// From now on Bullet allocates through allocateBlock. Once per process; blocks Bullet took before
// are freed as they were, by std::free.
void allocateBulletBlocksOnHugePages();

// A block of at least `size` bytes, aligned for any type and freed with std::free; blocks of
// 4 MiB and more are advised onto huge pages. Null when there is no memory.
void* allocateBlock(size_t size);

}  // namespace creator3d::physics
