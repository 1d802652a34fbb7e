#include "physics_dispatcher.h"

#include "physics_memory.h"
#include "physics_state.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace creator3d::physics {
namespace {

constexpr size_t kSlotAlign = 16;
constexpr size_t kSlotSize = (sizeof(btPersistentManifold) + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
// Each block twice the one before, up to the largest, so that a crowd's hundreds of thousands of
// manifolds come in few blocks large enough for huge pages.
constexpr size_t kFirstBlockSlots = 256;
constexpr size_t kLargestBlockSlots = 8192;

}  // namespace

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}

ContactDispatcher::~ContactDispatcher() {
  for (void* block : blocks_) freeBlock(block);
}

// As Bullet's own, on a slot of the free list.
btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  const btScalar breaking =
      (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0
          ? btMin(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                  b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
          : gContactBreakingThreshold;
  const btScalar processing = btMin(a->getContactProcessingThreshold(), b->getContactProcessingThreshold());
  if (free_ == nullptr) {
    const size_t slots = std::min(kFirstBlockSlots << std::min<size_t>(blocks_.size(), 5), kLargestBlockSlots);
    auto* block = static_cast<char*>(allocateBlock(kSlotSize * slots));
    if (block == nullptr) throw std::bad_alloc();
    blocks_.push_back(block);
    for (size_t i = slots; i-- > 0;) free_ = new (block + i * kSlotSize) Slot{free_};
  }
  Slot* slot = free_;
  free_ = slot->next;
  auto* manifold = new (slot) btPersistentManifold(a, b, 0, breaking, processing);
  manifold->m_index1a = m_manifoldsPtr.size();
  m_manifoldsPtr.push_back(manifold);
  touched_.push_back(0);
  return manifold;
}

void ContactDispatcher::releaseManifold(btPersistentManifold* manifold) {
  const int index = manifold->m_index1a;
  if (touched(index)) noteTouchingManifoldGone(*manifold);
  clearManifold(manifold);
  // The last manifold takes its place in the list.
  const int last = m_manifoldsPtr.size() - 1;
  m_manifoldsPtr.swap(index, last);
  m_manifoldsPtr[index]->m_index1a = index;
  m_manifoldsPtr.pop_back();
  touched_[static_cast<size_t>(index)] = touched_[static_cast<size_t>(last)];
  touched_.pop_back();
  manifold->~btPersistentManifold();
  free_ = new (manifold) Slot{free_};
  // The last manifold gone, what a crowd grew goes back to the system; the first block stays for
  // the pairs a small world makes and drops.
  if (m_manifoldsPtr.size() == 0 && blocks_.size() > 1) {
    for (size_t i = 1; i < blocks_.size(); ++i) freeBlock(blocks_[i]);
    blocks_.resize(1);
    free_ = nullptr;
    char* first = static_cast<char*>(blocks_[0]);
    for (size_t i = kFirstBlockSlots; i-- > 0;) free_ = new (first + i * kSlotSize) Slot{free_};
    touched_.shrink_to_fit();
  }
}

std::unique_ptr<btDefaultCollisionConfiguration> makeCollisionConfiguration() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1;
  return std::make_unique<btDefaultCollisionConfiguration>(info);
}

}  // namespace creator3d::physics
