// Foreseen moves admitted before each Box2D step, unforeseen ones checked after it (see
// physics_move_bound.h).
#include "physics_move_bound.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "physics_crowding.h"
#include "physics_proxies.h"
#include "physics_state.h"

namespace engine2d {

namespace {

// A shape of a moving body and the box Box2D will move its proxy to.
struct Mover {
  int32_t body;
  int32 proxy;
  b2AABB box;
};
std::vector<Mover> g_movers;
// The admitted movers' boxes, by their index in g_movers, for the movers counted after them.
std::optional<b2DynamicTree> g_admitted;

// By proxy id: the box each proxy should have after the step under way, and the step that set it
// (a proxy without one this step, as of a body woken in the step, was not foreseen).
std::vector<b2AABB> g_foreseen;
std::vector<uint32_t> g_foreseenIn;
std::vector<uint32_t> g_moverIn;  // the step in which the proxy is a mover
uint32_t g_step = 0;

// A body with shapes found where they were not foreseen, with their pairs there.
struct Unforeseen {
  int32_t body;
  int64_t pairs;
  bool crowded;
};
std::vector<Unforeseen> g_unforeseen;

void hold(int32_t body) {
  g_physics.bodies[body].body->SetEnabled(false);
  noteHeldBody();
}

template <typename T>
T& slot(std::vector<T>& byProxy, int32 proxy) {
  if (byProxy.size() <= static_cast<size_t>(proxy)) byProxy.resize(static_cast<size_t>(proxy) + 1);
  return byProxy[static_cast<size_t>(proxy)];
}

// The body's transform after a Box2D step of h seconds, before contacts: as Box2D integrates it.
b2Transform poseAfter(const PhysBody& pb, float h) {
  const b2Body& b = *pb.body;
  b2Vec2 v = b.GetLinearVelocity();
  float w = b.GetAngularVelocity();
  if (b.GetType() == b2_dynamicBody) {
    const float inverseMass = b.GetMass() > 0 ? 1 / b.GetMass() : 0;
    v += h * (b.GetGravityScale() * g_physics.world->GetGravity() + inverseMass * pb.force);
    v *= 1 / (1 + h * b.GetLinearDamping());
    w *= 1 / (1 + h * b.GetAngularDamping());
  }
  b2Vec2 move = h * v;
  if (b2Dot(move, move) > b2_maxTranslationSquared) move *= b2_maxTranslation / move.Length();
  float turn = h * w;
  if (turn * turn > b2_maxRotationSquared) turn *= b2_maxRotation / b2Abs(turn);
  b2Transform xf;
  xf.q.Set(b.GetAngle() + turn);
  xf.p = b.GetWorldCenter() + move - b2Mul(xf.q, b.GetLocalCenter());
  return xf;
}

// Records the boxes the body's proxies will have after the step; the movers among them join
// g_movers.
void foresee(int32_t id, float h) {
  const PhysBody& pb = g_physics.bodies[id];
  const b2Transform& from = pb.body->GetTransform();
  const b2Transform to = poseAfter(pb, h);
  for (const b2Fixture* f = pb.body->GetFixtureList(); f; f = f->GetNext()) {
    b2AABB before, after, swept;
    f->GetShape()->ComputeAABB(&before, from, 0);
    f->GetShape()->ComputeAABB(&after, to, 0);
    swept.Combine(before, after);
    const int32 proxy = proxyOf(f).proxyId;
    const b2AABB& now = broadPhase().GetFatAABB(proxy);
    const b2AABB moved = movedBox(swept, after.GetCenter() - before.GetCenter());
    slot(g_foreseenIn, proxy) = g_step;
    if (proxyStays(now, swept, moved)) {
      slot(g_foreseen, proxy) = now;
      continue;
    }
    slot(g_foreseen, proxy) = moved;
    slot(g_moverIn, proxy) = g_step;
    g_movers.push_back(Mover{id, proxy, moved});
  }
}

bool liveMovingBody(const PhysBody& b) {
  return b.alive && b.moving && b.body->IsAwake() && b.body->IsEnabled();
}

// Counts a mover's box against the shapes that stay and the movers admitted before it.
void tallyMover(PairTally& tally) {
  tallyWorld(tally, [](int32 proxy) {
    return static_cast<size_t>(proxy) < g_moverIn.size() && g_moverIn[static_cast<size_t>(proxy)] == g_step;
  });
  struct Query {
    PairTally& tally;
    bool QueryCallback(int32 node) {
      const auto index = reinterpret_cast<uintptr_t>(g_admitted->GetUserData(node));
      return tally.add(g_movers[index].box);
    }
  } query{tally};
  if (!tally.decided()) g_admitted->Query(&query, tally.box());
}

}  // namespace

void boundMovesBeforeStep(float h) {
  ++g_step;
  g_movers.clear();
  const std::vector<PhysBody>& bodies = g_physics.bodies;
  for (size_t id = 1; id < bodies.size(); ++id)
    if (liveMovingBody(bodies[id])) foresee(static_cast<int32_t>(id), h);
  if (g_movers.empty()) return;
  const int64_t bound = stepPairBound(static_cast<int64_t>(g_movers.size()));
  int64_t total = 0;
  g_admitted.emplace();
  // One body at a time: its shapes move together or not at all.
  for (size_t first = 0; first < g_movers.size();) {
    size_t end = first;
    int64_t pairs = 0;
    bool admitted = true;
    for (; end < g_movers.size() && g_movers[end].body == g_movers[first].body; ++end) {
      if (!admitted) continue;
      PairTally tally(g_movers[end].box, bound - total - pairs);
      tallyMover(tally);
      pairs += tally.pairs();
      admitted = !tally.crowded() && total + pairs <= bound;
    }
    if (admitted) {
      total += pairs;
      for (size_t i = first; i < end; ++i)
        g_admitted->CreateProxy(g_movers[i].box, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    } else {
      hold(g_movers[first].body);
    }
    first = end;
  }
}

void boundMovesAfterStep() {
  // The step began by pairing what was put before it.
  pendingPaired();
  g_unforeseen.clear();
  const std::vector<PhysBody>& bodies = g_physics.bodies;
  int64_t shapes = 0;
  for (size_t id = 1; id < bodies.size(); ++id) {
    if (!liveMovingBody(bodies[id])) continue;
    for (const b2Fixture* f = bodies[id].body->GetFixtureList(); f; f = f->GetNext()) {
      const int32 proxy = proxyOf(f).proxyId;
      const auto at = static_cast<size_t>(proxy);
      const b2AABB& now = broadPhase().GetFatAABB(proxy);
      if (at < g_foreseenIn.size() && g_foreseenIn[at] == g_step && g_foreseen[at].Contains(now)) continue;
      ++shapes;
      if (g_unforeseen.empty() || g_unforeseen.back().body != static_cast<int32_t>(id))
        g_unforeseen.push_back(Unforeseen{static_cast<int32_t>(id), 0, false});
      PairTally tally(now, stepPairBound(shapes));
      tallyWorld(tally, [proxy](int32 other) { return other == proxy; });
      g_unforeseen.back().pairs += tally.pairs();
      g_unforeseen.back().crowded = g_unforeseen.back().crowded || tally.crowded();
    }
  }
  if (g_unforeseen.empty()) return;
  const int64_t bound = stepPairBound(shapes);
  int64_t total = 0;
  for (const Unforeseen& u : g_unforeseen) total += u.pairs;
  // Crowded bodies are held; then, while the step's pairs pass the bound, those that pair the most.
  std::sort(g_unforeseen.begin(), g_unforeseen.end(), [](const Unforeseen& a, const Unforeseen& b) {
    return a.crowded != b.crowded ? a.crowded : a.pairs > b.pairs;
  });
  for (const Unforeseen& u : g_unforeseen) {
    if (!u.crowded && total <= bound) break;
    hold(u.body);
    total -= u.pairs;
  }
}

void resetMoveBounds() {
  g_movers.clear();
  g_admitted.reset();
  g_foreseen.clear();
  g_foreseenIn.clear();
  g_moverIn.clear();
  g_unforeseen.clear();
}

}  // namespace engine2d
