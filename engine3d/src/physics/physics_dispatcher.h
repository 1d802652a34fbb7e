#pragma once
// Bullet's dispatcher, which makes and drops each pair's contact manifold, with two things kept
// beside it. Bullet keeps room for 4,096 manifolds (880 bytes each) and past that allocates each
// new one zeroed and frees it when its pair goes: a crowd that makes and drops thousands of pairs
// a step spent a tenth of its steps in the allocator. Here manifolds live in blocks on a free list
// until the world goes. And whether each manifold touched at the last step is kept with it, so
// that the step finds the contacts that started and ended by looking at each manifold once,
// without sorting every touching pair (physics_step.cpp). Internal to the physics part of the
// layer.

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace creator3d::physics {

class ContactDispatcher final : public btCollisionDispatcher {
 public:
  explicit ContactDispatcher(btCollisionConfiguration* configuration);
  ~ContactDispatcher() override;
  ContactDispatcher(const ContactDispatcher&) = delete;
  ContactDispatcher& operator=(const ContactDispatcher&) = delete;

  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  // A manifold that touched at the last look goes as a contact that ended (noteTouchingManifoldGone).
  void releaseManifold(btPersistentManifold* manifold) override;

  // Whether the manifold at that place of the list touched when last looked at.
  bool touched(int index) const { return touched_[static_cast<size_t>(index)] != 0; }
  void setTouched(int index, bool on) { touched_[static_cast<size_t>(index)] = on ? 1 : 0; }

  // The blocks of manifolds held, each twice the one before.
  size_t manifoldBlocks() const { return blocks_.size(); }

 private:
  struct Slot {
    Slot* next;
  };
  Slot* free_ = nullptr;
  std::vector<void*> blocks_;
  // In the order of Bullet's list of manifolds.
  std::vector<uint8_t> touched_;
};

// Bullet's collision configuration without its own room for manifolds, which would go unused.
std::unique_ptr<btDefaultCollisionConfiguration> makeCollisionConfiguration();

}  // namespace creator3d::physics
