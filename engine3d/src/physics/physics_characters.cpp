// Character controllers: a convex shape swept through the world by the velocity the script sets,
// sliding along what it meets, stepping up stairs, sticking to floors and reporting its ground.
// A character is no body: bodies and ray casts pass through it, and it passes through sensors and
// query-only bodies.
#include "physics_shapes.h"

#include <cmath>

namespace creator3d {
namespace physics {
namespace {

const btVector3 kUp(0, 1, 0);
// Gap kept between the character and what it touches.
constexpr float kPadding = 0.02f;
// How far below the character a floor still supports it.
constexpr float kGroundProbe = 2 * kPadding;
constexpr float kStairStepUp = 0.4f;
constexpr float kStickToFloorStepDown = 0.5f;
constexpr float kMinStepForward = 0.02f;
constexpr float kStepForwardTest = 0.15f;
const float kCosForwardContact = std::cos(75.0f * 0.017453292f);
constexpr int kMaxSlides = 5;
constexpr int kMaxPlanes = 8;
constexpr int kMaxRecoveries = 4;
constexpr float kTiny = 1e-5f;

struct SweepHit {
  bool hit = false;
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
};

// Which bodies a character meets: static and moving ones, never sensors or query-only bodies.
bool characterMeets(const btBroadphaseProxy* proxy) {
  const Body* body = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return body != nullptr && !body->sensor && !body->queryOnly;
}

// The closest hit that the motion runs into; surfaces it moves away from or along are passed.
struct CharacterSweep : btCollisionWorld::ConvexResultCallback {
  btVector3 direction;
  SweepHit closest;

  explicit CharacterSweep(const btVector3& motion) : direction(motion.normalized()) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return characterMeets(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    btVector3 normal = normalInWorldSpace
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.length2() < kTiny) return m_closestHitFraction;
    normal.normalize();
    if (normal.dot(direction) > -1e-4f) return m_closestHitFraction;
    if (result.m_hitFraction < closest.fraction || !closest.hit) {
      closest = {true, result.m_hitFraction, normal};
      m_closestHitFraction = result.m_hitFraction;
    }
    return result.m_hitFraction;
  }
};

struct PenetrationProbe : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  btScalar deepest = 0;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return characterMeets(proxy); }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (point.getDistance() >= deepest) return 0;
    deepest = point.getDistance();
    // The normal points from the second object towards the first.
    push = a->getCollisionObject() == self ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    return 0;
  }
};

btVector3 horizontal(const btVector3& v) { return v - kUp * v.dot(kUp); }

class Mover {
 public:
  Mover(PhysicsWorld& w, Character& c) : world_(*w.world), character_(c) {}

  SweepHit sweep(const btVector3& from, const btVector3& motion) const {
    CharacterSweep result(motion);
    const btTransform start(character_.rotation, from);
    const btTransform end(character_.rotation, from + motion);
    world_.convexSweepTest(character_.shape->shape.get(), start, end, result);
    return result.closest;
  }

  // Moves by `motion`, sliding along what it meets; answers the normals met.
  btVector3 slide(btVector3 position, btVector3 motion, std::vector<btVector3>& planes) const {
    for (int i = 0; i < kMaxSlides && motion.length2() > kTiny * kTiny; ++i) {
      const SweepHit hit = sweep(position, motion);
      if (!hit.hit) return position + motion;
      const btScalar length = motion.length();
      const btVector3 direction = motion / length;
      const btScalar travel = std::max<btScalar>(0, hit.fraction * length - kPadding);
      position += direction * travel;
      addPlanes(planes, hit.normal);
      motion = constrain(direction * (length - travel), planes);
    }
    return position;
  }

  // Pushes the character out of anything it overlaps.
  btVector3 recover(btVector3 position) const {
    btCollisionObject probe;
    probe.setCollisionShape(character_.shape->shape.get());
    for (int i = 0; i < kMaxRecoveries; ++i) {
      probe.setWorldTransform(btTransform(character_.rotation, position));
      PenetrationProbe result;
      result.self = &probe;
      world_.contactTest(&probe, result);
      if (result.deepest > -1e-4f) break;
      position += result.push * (-result.deepest + kPadding * 0.5f);
    }
    return position;
  }

  bool steep(const btVector3& normal) const { return normal.dot(kUp) < character_.cosMaxSlope; }

 private:
  // A slope too steep to climb also stops the character as an upright wall would.
  void addPlanes(std::vector<btVector3>& planes, const btVector3& normal) const {
    if (planes.size() >= kMaxPlanes) return;
    planes.push_back(normal);
    const btVector3 flat = horizontal(normal);
    if (steep(normal) && normal.dot(kUp) > 1e-3f && flat.length2() > kTiny) planes.push_back(flat.normalized());
  }

  // The part of the motion that runs into none of the planes.
  static btVector3 constrain(const btVector3& motion, const std::vector<btVector3>& planes) {
    const auto allows = [&planes](const btVector3& v) {
      for (const btVector3& p : planes)
        if (v.dot(p) < -1e-6f) return false;
      return true;
    };
    if (allows(motion)) return motion;
    for (const btVector3& p : planes) {
      const btScalar into = motion.dot(p);
      if (into >= 0) continue;
      const btVector3 candidate = motion - p * into;
      if (allows(candidate)) return candidate;
    }
    for (size_t i = 0; i < planes.size(); ++i) {
      for (size_t j = i + 1; j < planes.size(); ++j) {
        btVector3 crease = planes[i].cross(planes[j]);
        if (crease.length2() < kTiny) continue;
        crease.normalize();
        const btVector3 candidate = crease * motion.dot(crease);
        if (allows(candidate)) return candidate;
      }
    }
    return btVector3(0, 0, 0);
  }

  btCollisionWorld& world_;
  Character& character_;
};

// Ground below the character: 0 on ground, 1 on steep ground, or 3 when nothing supports it (2
// when the motion touched something).
int32_t groundState(const Mover& mover, const Character& c, bool touched, btVector3* floorNormal) {
  const SweepHit below = mover.sweep(c.position, -kUp * kGroundProbe);
  // A floor the character moves away from does not hold it.
  if (below.hit && below.normal.dot(c.velocity) <= 1e-4f) {
    if (floorNormal != nullptr) *floorNormal = below.normal;
    return mover.steep(below.normal) ? 1 : 0;
  }
  return touched ? 2 : 3;
}

// Sweeps down at most `depth`; the resting place above a floor the character can stand on.
bool floorBelow(const Mover& mover, const btVector3& from, btScalar depth, btVector3* rest, bool* steep) {
  const SweepHit down = mover.sweep(from, -kUp * depth);
  if (!down.hit) return false;
  *rest = from - kUp * std::max<btScalar>(0, down.fraction * depth - kPadding);
  *steep = mover.steep(down.normal);
  return true;
}

// Up the stair height, forward over the step, down onto it.
bool walkStairs(const Mover& mover, Character& c, const btVector3& stepForward, const btVector3& forwardTest) {
  std::vector<btVector3> planes;
  const btVector3 up = mover.slide(c.position, kUp * kStairStepUp, planes);
  const btScalar rise = (up - c.position).dot(kUp);
  if (rise < kTiny) return false;
  planes.clear();
  const btVector3 ahead = mover.slide(up, stepForward, planes);
  if (horizontal(ahead - up).length2() < kTiny * kTiny) return false;
  btVector3 rest;
  bool tooSteep = false;
  if (!floorBelow(mover, ahead, rise, &rest, &tooSteep)) return false;
  if (tooSteep) {
    // The edge of a step can look steep: look a little further ahead for a floor.
    planes.clear();
    const btVector3 further = mover.slide(up, forwardTest, planes);
    btVector3 testRest;
    bool testSteep = false;
    if (!floorBelow(mover, further, rise, &testRest, &testSteep) || testSteep) return false;
  }
  c.position = rest;
  return true;
}

void update(PhysicsWorld& w, Character& c, float dt) {
  if (!(dt > 0)) return;
  Mover mover(w, c);
  const bool wasOnGround = c.groundState == 0;
  const btVector3 start = mover.recover(c.position);
  std::vector<btVector3> planes;
  c.position = mover.slide(start, c.velocity * dt, planes);
  btVector3 floorNormal(0, 0, 0);
  c.groundState = groundState(mover, c, !planes.empty(), &floorNormal);

  // Walking off a step or down a slope: keep to a floor within reach below.
  if (wasOnGround && c.groundState != 0 && c.velocity.dot(kUp) <= 1e-6f) {
    btVector3 rest;
    bool tooSteep = false;
    if (floorBelow(mover, c.position, kStickToFloorStepDown, &rest, &tooSteep) && !tooSteep) {
      c.position = rest;
      c.groundState = groundState(mover, c, !planes.empty(), &floorNormal);
    }
  }

  // Walking into something too steep while supported: try to step up onto it.
  const btVector3 desired = horizontal(c.velocity * dt);
  if (c.groundState <= 1 && desired.length2() > kTiny * kTiny) {
    const btVector3 direction = desired.normalized();
    bool facingWall = false;
    for (const btVector3& p : planes) {
      const btVector3 flat = horizontal(p);
      if (!mover.steep(p) || flat.length2() < kTiny) continue;
      if (-flat.normalized().dot(direction) >= kCosForwardContact) facingWall = true;
    }
    if (facingWall) {
      const btScalar achieved = horizontal(c.position - start).dot(direction);
      const btScalar forward = std::max<btScalar>(kMinStepForward, desired.length() - achieved);
      if (walkStairs(mover, c, direction * forward, direction * kStepForwardTest)) {
        c.groundState = groundState(mover, c, true, &floorNormal);
      }
    }
  }
}

}  // namespace

void updateCharacters(float dt) {
  PhysicsWorld* w = world();
  if (w == nullptr) return;
  PhysicsState& s = state();
  for (auto& [id, character] : s.characters) {
    update(*w, *character, dt);
    writeWorldTransform(character->entity, character->position, character->rotation, character->scale);
  }
}

void releaseCharacters() {
  state().characters.clear();
  noteWakeChange();
}

void destroyCharactersOf(EntityId entity) {
  std::erase_if(state().characters, [entity](const auto& entry) { return entry.second->entity == entity; });
  noteWakeChange();
}

Character* characterAt(CharacterId id) {
  if (world() == nullptr) return nullptr;
  auto& characters = state().characters;
  auto found = characters.find(id);
  return found == characters.end() ? nullptr : found->second.get();
}

}  // namespace physics

using namespace physics;

CharacterId characterCreate(EntityId entity, ShapeId shape, float maxSlopeDegrees) {
  if (!std::isfinite(maxSlopeDegrees)) return 0;
  PhysicsWorld* w = ensureWorld();
  const ShapeRef found = shapeAt(shape);
  if (w == nullptr || found == nullptr) return 0;
  const EntityPose pose = entityPose(entity);
  auto character = std::make_unique<Character>();
  character->entity = entity;
  character->scale = pose.scale;
  character->shape = found;
  character->position = pose.position;
  character->rotation = pose.rotation;
  const float slope = maxSlopeDegrees > 0 ? maxSlopeDegrees * 0.017453292f : 0.7853982f;
  character->cosMaxSlope = std::cos(slope);
  PhysicsState& s = state();
  const CharacterId id = s.nextCharId++;
  s.characters.emplace(id, std::move(character));
  noteWakeChange();
  return id;
}

void characterDestroy(CharacterId id) {
  if (world() != nullptr) state().characters.erase(id);
  noteWakeChange();
}

void characterSetVelocity(CharacterId id, float vx, float vy, float vz) {
  Character* c = characterAt(id);
  // A velocity whose length squared overflows would turn the sweep's arithmetic into NaN.
  const btVector3 velocity(vx, vy, vz);
  if (c != nullptr && allFinite({vx, vy, vz}) && std::isfinite(velocity.length2())) c->velocity = velocity;
  noteWakeChange();
}

void characterGetVelocity(CharacterId id, float* out3) {
  if (out3 == nullptr) return;
  const Character* c = characterAt(id);
  const btVector3 v = c == nullptr ? btVector3(0, 0, 0) : c->velocity;
  out3[0] = v.x();
  out3[1] = v.y();
  out3[2] = v.z();
}

int32_t characterGetGroundState(CharacterId id) {
  const Character* c = characterAt(id);
  return c == nullptr ? 3 : c->groundState;
}

void characterSetPosition(CharacterId id, float x, float y, float z) {
  Character* c = characterAt(id);
  if (c != nullptr && allFinite({x, y, z})) c->position = btVector3(x, y, z);
}

}  // namespace creator3d
