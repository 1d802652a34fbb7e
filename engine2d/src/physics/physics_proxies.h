// The broad phase as the bounds see it: the fattened boxes Box2D 2.4 pairs, and a tally of the
// boxes that overlap one box.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "physics_state.h"

namespace engine2d {

inline const b2BroadPhase& broadPhase() { return g_physics.world->GetContactManager().m_broadPhase; }

// The broad-phase proxy of a fixture of an enabled body. Every shape here has one child, and
// b2Fixture hands out only the box of its proxy, the first member of the proxy's record.
inline const b2FixtureProxy& proxyOf(const b2Fixture* fixture) {
  return *reinterpret_cast<const b2FixtureProxy*>(&fixture->GetAABB(0));
}

// The box Box2D gives a shape put at the transform.
b2AABB fattenedBox(const b2Shape& shape, const b2Transform& xf);
// The box Box2D moves a proxy to for a shape swept over `swept` by `displacement` in a step.
b2AABB movedBox(const b2AABB& swept, const b2Vec2& displacement);
// Whether Box2D leaves a proxy whose box is `now` where it is, for that sweep and new box.
bool proxyStays(const b2AABB& now, const b2AABB& swept, const b2AABB& moved);

// The boxes found overlapping one box, as Box2D pairs them (touching counts), with their
// overlapping areas summed. The box is crowded once those areas pass kMaxDepth times its own;
// the tally is decided once it is crowded or its pairs pass the limit, so that counting never
// costs more than the bound it checks.
class PairTally {
 public:
  PairTally(const b2AABB& box, int64_t pairLimit);
  // Counts one box; false once the tally is decided.
  bool add(const b2AABB& other);
  const b2AABB& box() const { return box_; }
  int64_t pairs() const { return pairs_; }
  bool crowded() const { return crowded_; }
  bool decided() const { return crowded_ || pairs_ > pairLimit_; }

 private:
  b2AABB box_;
  int64_t pairLimit_;
  double depthLimit_;
  double covered_ = 0;
  int64_t pairs_ = 0;
  bool crowded_ = false;
};

// Tallies the world's proxies overlapping the tally's box, but those `skip(proxyId)` names.
template <typename Skip>
void tallyWorld(PairTally& tally, Skip&& skip) {
  struct Query {
    PairTally& tally;
    Skip& skip;
    bool QueryCallback(int32 proxy) { return skip(proxy) || tally.add(broadPhase().GetFatAABB(proxy)); }
  } query{tally, skip};
  if (!tally.decided()) broadPhase().Query(&query, tally.box());
}

}  // namespace engine2d
