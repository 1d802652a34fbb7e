// The broad phase. Bullet's own keeps every box in one of two trees and, whenever a box moves out
// of its leaf, offers a pair for every box it overlaps: a body among n others on one spot costs n
// offers a step, whatever the pair filter then says, so a crowd costs n² a step (20,000 kinematic
// boxes driven through one spot: minutes a frame). Here each kind of body has a tree of its own,
// and a search looks only in the trees of kinds its body can pair with:
// - a dynamic body's pairs with static bodies are all made (nothing falls out of the world);
// - pairs with other moving bodies are collected up to the crowd bound: a body whose box overlaps
//   more than that many is in a crowd for the step, and offers none of them. Its pairs with bodies
//   outside the crowd are made by their searches, and a pair of two bodies in the crowd is dropped;
// - past the pair bound, new pairs are declined, except those of a dynamic and a static body.
// So a search costs at most the crowd bound plus the static boxes it meets, and kinematic or
// static bodies parked together never meet at all. As in Bullet's, a box is searched when it
// leaves its leaf, but only once all boxes of the step stand where the step put them: searched
// as it moved, a box would pair with the places its neighbours are about to leave, and those
// pairs would be dropped again in the same step. The search also drops the box's pairs whose
// leaves it has left.
#include "physics_broadphase.h"

#include "physics_state.h"

#include <algorithm>

namespace creator3d::physics {
namespace {

constexpr int kDynamicTree = static_cast<int>(BoxKind::kDynamic);
constexpr int kKinematicTree = static_cast<int>(BoxKind::kKinematic);
constexpr int kKinematicSensorTree = static_cast<int>(BoxKind::kKinematicSensor);
constexpr int kStaticTree = static_cast<int>(BoxKind::kStatic);
constexpr int kStaticSensorTree = static_cast<int>(BoxKind::kStaticSensor);

// Metres a box may leave its leaf by and keep it (see setAabb).
constexpr btScalar kLeafSlack = 0.002f;

constexpr uint8_t bit(int kind) { return static_cast<uint8_t>(1u << kind); }

// Where each kind searches: trees whose pairs are all kept, and trees searched up to the crowd
// bound. Together they are the layer table: static bodies meet moving ones, a kinematic body
// meets dynamic bodies and sensors, query-only bodies meet nothing.
struct SearchPlan {
  uint8_t kept;
  uint8_t bounded;
};
constexpr uint8_t kMovingTrees = bit(kDynamicTree) | bit(kKinematicTree) | bit(kKinematicSensorTree);
constexpr uint8_t kStaticTrees = bit(kStaticTree) | bit(kStaticSensorTree);
constexpr uint8_t kSensorTrees = bit(kKinematicSensorTree) | bit(kStaticSensorTree);
constexpr std::array<SearchPlan, kBoxKinds> kPlans = {{
    {kStaticTrees, kMovingTrees},                                          // dynamic
    {0, bit(kDynamicTree) | kSensorTrees},                                 // kinematic
    {0, kMovingTrees | bit(kStaticSensorTree)},                            // kinematic sensor
    {bit(kDynamicTree), 0},                                                // static
    {bit(kDynamicTree), bit(kKinematicTree) | bit(kKinematicSensorTree)},  // static sensor
    {0, 0},                                                                // query-only
}};

const SearchPlan& planOf(BoxKind kind) { return kPlans[static_cast<size_t>(kind)]; }

bool has(uint8_t kinds, int kind) { return (kinds & bit(kind)) != 0; }

BoxKind kindOfObject(void* clientObject) {
  const Body* body = bodyOf(static_cast<const btCollisionObject*>(clientObject));
  if (body == nullptr) return BoxKind::kQueryOnly;
  return boxKindOf(body->motion, body->sensor, body->queryOnly);
}

bool moving(BoxKind kind) {
  return kind == BoxKind::kDynamic || kind == BoxKind::kKinematic || kind == BoxKind::kKinematicSensor;
}

struct RayTester : btDbvt::ICollide {
  explicit RayTester(btBroadphaseRayCallback& callback) : callback_(callback) {}
  void Process(const btDbvtNode* leaf) override { callback_.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  btBroadphaseRayCallback& callback_;
};

struct AabbTester : btDbvt::ICollide {
  explicit AabbTester(btBroadphaseAabbCallback& callback) : callback_(callback) {}
  void Process(const btDbvtNode* leaf) override { callback_.process(static_cast<btBroadphaseProxy*>(leaf->data)); }

 private:
  btBroadphaseAabbCallback& callback_;
};

void forget(std::vector<BoxProxy*>& partners, const BoxProxy* partner) {
  const auto found = std::find(partners.begin(), partners.end(), partner);
  if (found == partners.end()) return;
  *found = partners.back();
  partners.pop_back();
}

}  // namespace

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
  if (getNumOverlappingPairs() > before) {
    auto* a = static_cast<BoxProxy*>(proxy0);
    auto* b = static_cast<BoxProxy*>(proxy1);
    a->partners.push_back(b);
    b->partners.push_back(a);
  }
  return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                       btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* userInfo = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
  if (getNumOverlappingPairs() < before) {
    auto* a = static_cast<BoxProxy*>(proxy0);
    auto* b = static_cast<BoxProxy*>(proxy1);
    forget(a->partners, b);
    forget(b->partners, a);
  }
  return userInfo;
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* box = static_cast<BoxProxy*>(proxy);
  for (BoxProxy* partner : box->partners) {
    if (btBroadphasePair* pair = findPair(box, partner)) cleanOverlappingPair(*pair, dispatcher);
  }
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* box = static_cast<BoxProxy*>(proxy);
  while (!box->partners.empty()) {
    BoxProxy* partner = box->partners.back();
    removeOverlappingPair(box, partner, dispatcher);
    // A partner without a pair would otherwise be met again and again.
    if (!box->partners.empty() && box->partners.back() == partner) box->partners.pop_back();
  }
}

BoxKind boxKindOf(int32_t motion, bool sensor, bool queryOnly) {
  if (queryOnly) return BoxKind::kQueryOnly;
  switch (motion) {
    case kDynamic:
      return BoxKind::kDynamic;
    case kKinematic:
      return sensor ? BoxKind::kKinematicSensor : BoxKind::kKinematic;
    default:
      return sensor ? BoxKind::kStaticSensor : BoxKind::kStatic;
  }
}

BoundedBroadphase::BoundedBroadphase(const BroadphaseBounds& bounds) : bounds_(bounds) {
  found_.reserve(static_cast<size_t>(bounds_.crowd) + 1);
}

BoundedBroadphase::~BoundedBroadphase() = default;

btBroadphaseProxy* BoundedBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* /*dispatcher*/) {
  auto* proxy = new BoxProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  proxy->m_uniqueId = ++nextUid_;
  ++boxes_;
  proxy->kind = kindOfObject(userPtr);
  proxy->leaf = trees_[static_cast<size_t>(proxy->kind)].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
  queue(*proxy);
  return proxy;
}

void BoundedBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<BoxProxy*>(absProxy);
  unqueue(*proxy);
  trees_[static_cast<size_t>(proxy->kind)].remove(proxy->leaf);
  pairs_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
  delete proxy;
  --boxes_;
}

// As Bullet's: a box still inside its leaf changes nothing; one that left it takes a leaf of its
// new size and is searched. A box that left it by less than kLeafSlack keeps it, so that bodies
// coming to rest are not taken out of their tree and put back every step for each tremor (a box
// reaches 2 cm past its shape, so a leaf 2 mm short of it still holds every contact).
void BoundedBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* /*dispatcher*/) {
  auto& proxy = static_cast<BoxProxy&>(*absProxy);
  proxy.m_aabbMin = aabbMin;
  proxy.m_aabbMax = aabbMax;
  btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  btDbvtVolume slack = proxy.leaf->volume;
  slack.Expand(btVector3(kLeafSlack, kLeafSlack, kLeafSlack));
  if (slack.Contain(volume)) return;
  trees_[static_cast<size_t>(proxy.kind)].update(proxy.leaf, volume);
  queue(proxy);
}

void BoundedBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void BoundedBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  RayTester tester(rayCallback);
  for (const btDbvt& tree : trees_) {
    tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                         rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, tester);
  }
}

void BoundedBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
  AabbTester tester(callback);
  const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (const btDbvt& tree : trees_) tree.collideTV(tree.m_root, volume, tester);
}

void BoundedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  for (BoxProxy* proxy : queued_) {
    proxy->queuedAt = BoxProxy::kNotQueued;
    search(*proxy, dispatcher);
  }
  queued_.clear();
  for (btDbvt& tree : trees_) {
    if (!tree.empty()) tree.optimizeIncremental(1);
  }
  ++step_;
}

void BoundedBroadphase::queue(BoxProxy& proxy) {
  if (proxy.queuedAt != BoxProxy::kNotQueued) return;
  proxy.queuedAt = queued_.size();
  queued_.push_back(&proxy);
}

void BoundedBroadphase::unqueue(BoxProxy& proxy) {
  if (proxy.queuedAt == BoxProxy::kNotQueued) return;
  BoxProxy* last = queued_.back();
  queued_[proxy.queuedAt] = last;
  last->queuedAt = proxy.queuedAt;
  queued_.pop_back();
  proxy.queuedAt = BoxProxy::kNotQueued;
}

void BoundedBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  bool any = false;
  for (const btDbvt& tree : trees_) {
    if (tree.empty()) continue;
    if (any) {
      btDbvtVolume merged;
      Merge(bounds, tree.m_root->volume, merged);
      bounds = merged;
    } else {
      bounds = tree.m_root->volume;
      any = true;
    }
  }
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

int BoundedBroadphase::countPairableAt(const btVector3& point, BoxKind kind, const btBroadphaseProxy* own,
                                       int limit) {
  const btVector3 nudge(0.001f, 0.001f, 0.001f);
  const btDbvtVolume spot = btDbvtVolume::FromMM(point - nudge, point + nudge);
  const btDbvtNode* ownLeaf = own == nullptr ? nullptr : static_cast<const BoxProxy*>(own)->leaf;
  const SearchPlan& plan = planOf(kind);
  found_.clear();
  for (int k = 0; k < kBoxKinds && found_.size() <= static_cast<size_t>(limit); ++k) {
    if (has(plan.kept | plan.bounded, k)) collect(trees_[static_cast<size_t>(k)], spot, ownLeaf, limit, found_);
  }
  const int count = static_cast<int>(found_.size());
  found_.clear();
  return count;
}

void BoundedBroadphase::search(BoxProxy& proxy, btDispatcher* dispatcher) {
  const SearchPlan& plan = planOf(proxy.kind);
  const btDbvtVolume& volume = proxy.leaf->volume;
  // A pair goes as soon as its boxes part: only a search moves a box's leaf. (Bullet checks a tenth
  // of all pairs a step, and holds the others' manifolds meanwhile.)
  for (size_t i = 0; i < proxy.partners.size();) {
    if (Intersect(volume, proxy.partners[i]->leaf->volume) || !dropPair(proxy, i, dispatcher)) ++i;
  }
  // The pairs it still holds are known by a mark on each partner, not looked up in the pair cache.
  const uint64_t search = ++searches_;
  for (BoxProxy* partner : proxy.partners) partner->partnerOfSearch = search;
  const auto held = [search](const BoxProxy* other) { return other->partnerOfSearch == search; };
  const size_t crowd = static_cast<size_t>(bounds_.crowd);
  if (plan.kept != 0) {
    found_.clear();
    for (int k = 0; k < kBoxKinds; ++k) {
      if (has(plan.kept, k)) collect(trees_[static_cast<size_t>(k)], volume, proxy.leaf, SIZE_MAX - 1, found_);
    }
    for (BoxProxy* other : found_) {
      if (!held(other)) pairs_.addOverlappingPair(&proxy, other);
    }
  }
  if (plan.bounded == 0) return;
  found_.clear();
  for (int k = 0; k < kBoxKinds && found_.size() <= crowd; ++k) {
    if (has(plan.bounded, k)) collect(trees_[static_cast<size_t>(k)], volume, proxy.leaf, crowd, found_);
  }
  if (found_.size() > crowd) {
    noteCrowdedBody(bounds_.crowd);
    if (!moving(proxy.kind)) return;
    proxy.crowdedInStep = step_;
    // Its pairs with bodies found in the crowd in this step go.
    for (size_t i = 0; i < proxy.partners.size();) {
      if (!crowded(*proxy.partners[i]) || !dropPair(proxy, i, dispatcher)) ++i;
    }
    return;
  }
  for (BoxProxy* other : found_) {
    if (!held(other)) offer(proxy, *other);
  }
}

bool BoundedBroadphase::dropPair(BoxProxy& proxy, size_t partner, btDispatcher* dispatcher) {
  const size_t before = proxy.partners.size();
  // The last partner takes this one's place.
  pairs_.removeOverlappingPair(&proxy, proxy.partners[partner], dispatcher);
  return proxy.partners.size() < before;
}

void BoundedBroadphase::offer(BoxProxy& proxy, BoxProxy& other) {
  if (static_cast<size_t>(pairs_.getNumOverlappingPairs()) >= pairBound()) {
    noteDeclinedPair(bounds_.pairsPerBody, pairBound());
    return;
  }
  pairs_.addOverlappingPair(&proxy, &other);
}

void BoundedBroadphase::collect(const btDbvt& tree, const btDbvtVolume& volume, const btDbvtNode* own, size_t limit,
                                std::vector<BoxProxy*>& found) {
  if (tree.m_root == nullptr) return;
  stack_.clear();
  stack_.push_back(tree.m_root);
  while (!stack_.empty()) {
    const btDbvtNode* node = stack_.back();
    stack_.pop_back();
    if (!Intersect(node->volume, volume)) continue;
    if (node->isinternal()) {
      stack_.push_back(node->childs[0]);
      stack_.push_back(node->childs[1]);
    } else if (node != own) {
      found.push_back(static_cast<BoxProxy*>(node->data));
      if (found.size() > limit) return;
    }
  }
}

}  // namespace creator3d::physics
