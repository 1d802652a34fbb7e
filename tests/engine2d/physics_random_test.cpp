// Random scripts against the physics bridge: wild numbers, stale ids, removals and entity
// destruction between steps and inside callbacks. Box2D aborts on input it cannot take, so
// surviving is the check, together with every pose staying finite.
#include <cmath>
#include <limits>
#include <random>

#include "physics_fixture.h"

using namespace engine2d;

namespace {

// Every value comes from one mt19937 seeded per run, so a seed printed by the final assert replays
// exactly the same script.
class RandomScript {
 public:
  explicit RandomScript(uint32_t seed) : rng_(seed) {}

  float number() {
    // Near 0 (below the normal range too), near Box2D's far bound at 100 units per metre, and
    // far beyond anything usable.
    static const float kWild[] = {
        0,      -0.0f,    1e-30f,    -1e-30f, 1e-40f, -1e-40f, 2e-38f,
        1e-6f,  9.99e6f,  -9.99e6f,  1e6f,
        -1e6f,  1e12f,    1e15f,     -1e20f,
        1e38f,  INFINITY, -INFINITY, std::numeric_limits<float>::quiet_NaN()};
    // One number in five comes from the wild table; the rest are uniform in -300 to 300.
    if (pick(5) == 0) return kWild[pick(sizeof(kWild) / sizeof(kWild[0]))];
    return std::uniform_real_distribution<float>(-300, 300)(rng_);
  }
  float size() {
    // One size in six is any number, wild ones included; the rest are usable positive sizes from
    // 0.1 to 40.
    return pick(6) == 0 ? number() : std::uniform_real_distribution<float>(0.1f, 40)(rng_);
  }
  // A live-looking id, or now and then any number at all (saturated into int32).
  int32_t id(int32_t live) {
    // Seven in eight draw from 0 to live + 1, so ids at and one past the table's end come up as
    // well.
    if (pick(8) != 0) return pick(static_cast<size_t>(live) + 2);
    const float n = number();
    // NaN fails the comparison and lands here too: positives past 2e9 become INT32_MAX, while NaN
    // and negatives past -2e9 become -1, so the cast below only ever sees values that fit.
    if (!(std::fabs(n) < 2e9f)) return n > 0 ? std::numeric_limits<int32_t>::max() : -1;
    return static_cast<int32_t>(n);
  }
  int32_t pick(size_t n) {
    // n must be at least 1, since the range is 0 to n - 1.
    return static_cast<int32_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng_));
  }

 private:
  std::mt19937 rng_;
};

// Lets meddle, a plain function pointer, reach the running script; it is null outside runScript,
// and then meddle does nothing.
RandomScript* g_script = nullptr;

// A callback that itself changes the world now and then.
void meddle(int32_t a, int32_t, int32_t) {
  if (!g_script) return;
  // Half the time it meddles: it removes a random body, destroys the event's first entity, or
  // teleports a random body; cases 3 to 5 do nothing.
  switch (g_script->pick(6)) {
    case 0:
      c2dPhysicsRemoveBody(g_script->pick(20));
      break;
    case 1:
      c2dDestroyEntity(a);
      break;
    case 2:
      c2dPhysicsSetTransform(g_script->pick(20), g_script->number(), 0, 0);
      break;
    default:
      break;
  }
}

void runScript(uint32_t seed) {
  RandomScript s(seed);
  g_script = &s;
  c2dSetPhysicsEventCallback(meddle);
  c2dPhysicsConfigure(0, -980, 100, 4);
  // 3000 operations per seed; cases 17 to 19 of pick(20) all step, so about three operations in
  // twenty run a frame.
  for (int op = 0; op < 3000; ++op) {
    const int32_t bodies = static_cast<int32_t>(g_physics.bodies.size());
    const int32_t b = s.id(bodies);
    switch (s.pick(20)) {
      case 0: {
        const Entity2DId e = c2dCreateEntity();
        c2dSetPosition(e, s.number(), s.number());
        // One time in four the new entity is parented to any id, possibly one that does not exist.
        if (s.pick(4) == 0) c2dSetParent(e, s.id(static_cast<int32_t>(g_entities.size())), true);
        c2dPhysicsCreateBody(e, s.pick(4));
        break;
      }
      case 1:
        c2dPhysicsRemoveBody(b);
        break;
      case 2:
        c2dDestroyEntity(s.id(static_cast<int32_t>(g_entities.size())));
        break;
      case 3:
        c2dPhysicsAddBox(b, s.size(), s.size(), s.number(), s.number(), s.number(), s.size(),
                         s.size(), s.pick(3) == 0);
        break;
      case 4:
        c2dPhysicsAddCircle(b, s.size(), s.number(), s.number(), s.number(), s.size(), s.size(),
                            s.pick(3) == 0);
        break;
      case 5:
        c2dPhysicsAddCapsule(b, s.number(), s.number(), s.number(), s.number(), s.size(),
                             s.number(), s.size(), s.size(), s.pick(3) == 0);
        break;
      case 6:
        c2dPhysicsAddSegment(b, s.number(), s.number(), s.number(), s.number(), s.size(), s.size());
        break;
      case 7: {
        float points[20];
        // Each of the 20 floats is wild one time in three; the count passed (0 to 10) and the
        // length (0 to 20) need not agree with the array or with each other.
        for (float& p : points) p = s.pick(3) == 0 ? s.number() : s.size();
        c2dPhysicsAddPolygon(b, points, s.pick(11), s.number(), s.size(), s.size(), s.pick(3) == 0,
                             s.pick(21));
        break;
      }
      case 8:
        c2dPhysicsSetLinearVelocity(b, s.number(), s.number());
        break;
      case 9:
        c2dPhysicsApplyLinearImpulse(b, s.number(), s.number());
        break;
      case 10:
        c2dPhysicsApplyForce(b, s.number(), s.number());
        break;
      case 11:
        c2dPhysicsSetTransform(b, s.number(), s.number(), s.number());
        break;
      case 12:
        c2dPhysicsSetAngularVelocity(b, s.number());
        break;
      case 13:
        c2dPhysicsSetFixedRotation(b, s.pick(2) == 0);
        c2dPhysicsSetGravityScale(b, s.number());
        c2dPhysicsSetLinearDamping(b, s.number());
        c2dPhysicsSetBullet(b, s.pick(2) == 0);
        break;
      case 14:
        c2dPhysicsSetEnabled(b, s.pick(3) != 0);
        break;
      case 15: {
        float out[7];
        c2dPhysicsRaycastClosest(out, s.number(), s.number(), s.number(), s.number());
        c2dPhysicsOverlapPoint(s.number(), s.number());
        break;
      }
      case 16:
        // One time in forty this case reconfigures with wild gravity and scale.
        if (s.pick(40) == 0) c2dPhysicsConfigure(s.number(), s.number(), s.number(), s.pick(10));
        break;
      default: {
        // One step in three gets a wild dt; the others step 0.02.
        c2d_physicsStep(s.pick(3) == 0 ? s.number() : 0.02f);
        c2d_physicsSyncForRender();
        c2d_flushPhysicsEvents();
        break;
      }
    }
  }
  for (const PhysBody& body : g_physics.bodies) {
    // Only live entries marked moving are checked for finite positions.
    if (!body.alive || !body.moving) continue;
    const b2Vec2 p = body.body->GetPosition();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "seed " << seed;
  }
  g_script = nullptr;
}

TEST_F(Physics, RandomScriptsNeverAbortOrLeavePosesNonFinite) {
  // Each seed starts from empty physics and entity tables, so no script sees ids left by another.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    engine2d::resetPhysics();
    engine2d::resetTables();
    runScript(seed);
  }
}

}  // namespace
