#pragma once
// The broad phase: which bodies' boxes overlap, and so which pairs Bullet's narrow phase and
// solver work on. Each kind of body has a tree of its own, so that a search meets only the boxes
// its body can pair with, and a crowd costs no more than a bounded search per body (see
// physics_broadphase.cpp). Internal to the physics part of the layer.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace creator3d::physics {

// What a body is, as far as pairing goes.
enum class BoxKind : uint8_t { kDynamic, kKinematic, kKinematicSensor, kStatic, kStaticSensor, kQueryOnly };
inline constexpr int kBoxKinds = 6;

// Bodies pair as the layer table has it: a dynamic body with any but a query-only one, a kinematic
// body with sensors; static, kinematic and query-only bodies never with each other.
BoxKind boxKindOf(int32_t motion, bool sensor, bool queryOnly);

struct BoxProxy : btBroadphaseProxy {
  using btBroadphaseProxy::btBroadphaseProxy;
  btDbvtNode* leaf = nullptr;
  BoxKind kind = BoxKind::kQueryOnly;
  // The step in which a search last found this box in a crowd (only that step's searches use it: a
  // box that stays still is not known to be in a crowd any more, and keeps its pairs).
  int64_t crowdedInStep = -1;
  // The boxes it holds a pair with.
  std::vector<BoxProxy*> partners;
  // Its place among the boxes waiting for the step's search, or kNotQueued.
  size_t queuedAt = kNotQueued;
  // The search that last found it among the searched box's partners.
  uint64_t partnerOfSearch = 0;
  static constexpr size_t kNotQueued = SIZE_MAX;
};

// Bullet's pair cache, which also knows each box's pairs: Bullet's own looks through every pair
// held to find a box's when the box goes, which makes taking n bodies out of a world holding many
// pairs per body cost n² (minutes for a crowd of 20,000).
class PairCache final : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
  void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
};

struct BroadphaseBounds {
  // A moving body whose box overlaps more than this many boxes of moving bodies it can pair with
  // is in a crowd: its pairs with other bodies in the crowd are declined.
  int crowd = 0;
  // Past this many pairs held per body in the world, new pairs are declined, except those of a
  // dynamic and a static body.
  size_t pairsPerBody = 0;
};

class BoundedBroadphase final : public btBroadphaseInterface {
 public:
  explicit BoundedBroadphase(const BroadphaseBounds& bounds);
  ~BoundedBroadphase() override;
  BoundedBroadphase(const BoundedBroadphase&) = delete;
  BoundedBroadphase& operator=(const BoundedBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  // Searches the boxes made or moved since the last step, each once, where they now stand.
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  // How many bodies that a body of `kind` could pair with have boxes covering the point, `own`
  // not counted; counting stops past `limit`.
  int countPairableAt(const btVector3& point, BoxKind kind, const btBroadphaseProxy* own, int limit);
  // The pairs held past which new ones are declined.
  size_t pairBound() const { return bounds_.pairsPerBody * static_cast<size_t>(boxes_); }

 private:
  void queue(BoxProxy& proxy);
  void unqueue(BoxProxy& proxy);
  void search(BoxProxy& proxy, btDispatcher* dispatcher);
  // Makes the pair unless the world is past its pair bound.
  void offer(BoxProxy& proxy, BoxProxy& other);
  // Drops the pair with the proxy's partner at that place; whether there was one.
  bool dropPair(BoxProxy& proxy, size_t partner, btDispatcher* dispatcher);
  // Boxes of `tree` overlapping `volume`, `own` left out, appended to `found` until it holds
  // more than `limit`.
  void collect(const btDbvt& tree, const btDbvtVolume& volume, const btDbvtNode* own, size_t limit,
               std::vector<BoxProxy*>& found);

  BroadphaseBounds bounds_;
  std::array<btDbvt, kBoxKinds> trees_;
  PairCache pairs_;
  bool crowded(const BoxProxy& proxy) const { return proxy.crowdedInStep == step_; }

  int nextUid_ = 0;
  // Counts calculateOverlappingPairs calls: the step that searches now belong to.
  int64_t step_ = 0;
  int boxes_ = 0;
  // Boxes made or moved since the last step.
  std::vector<BoxProxy*> queued_;
  uint64_t searches_ = 0;
  std::vector<const btDbvtNode*> stack_;
  std::vector<BoxProxy*> found_;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

}  // namespace creator3d::physics
