#pragma once
// The physics world over Bullet and everything kept beside it: shapes, bodies, the per-entity
// pose records, characters and the contact-event queue. Internal to the physics part of the
// layer; nothing outside engine3d/src/physics_*.cpp sees Bullet.

#include "creator3d.h"
#include "physics_broadphase.h"
#include "physics_dispatcher.h"
#include "physics_layer.h"
#include "transform_math.h"
#include "wake_state.h"
#include "platform/step_budget.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace creator3d::physics {

// The fixed step and the most fixed steps one frame runs. A frame's steps are also bounded by the
// step budget (platform/step_budget.h), the same in both worlds: a frame begins no further step
// once its steps so far and its longest step would take more than a quarter of a second of the
// main thread's time, and drops the time left as past the fourth step.
inline constexpr float kFixedStep = 1.0f / 60.0f;
inline constexpr int kMaxStepsPerFrame = 4;
// Rounded edges of boxes and cylinders; smaller half extents are refused.
inline constexpr float kConvexRadius = 0.05f;
inline constexpr float kDensity = 1000.0f;
inline constexpr uint32_t kDefaultCapacity = 4096;
inline constexpr uint32_t kMaxCapacity = 65536;
inline constexpr float kFriction = 0.2f;
inline constexpr float kRestitution = 0.0f;
// Velocity lost per second as a fraction, applied each step as v *= 1 - damping * dt.
inline constexpr float kDamping = 0.05f;
inline constexpr float kMaxLinearSpeed = 500.0f;
inline constexpr float kMaxAngularSpeed = 0.25f * 3.14159265f * 60.0f;

// Collision layers as Bullet filter groups: static bodies meet moving ones, moving bodies meet
// both, query-only bodies meet nothing and are found by ray casts alone.
enum : int {
  kStaticGroup = 1,
  kMovingGroup = 2,
  kQueryGroup = 4,
};

enum MotionType : int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };

struct ShapeData {
  std::unique_ptr<btConvexShape> shape;
  float volume = 0;
};
// Bodies and characters keep their shape alive after its id is forgotten.
using ShapeRef = std::shared_ptr<ShapeData>;

struct Body {
  BodyId id = 0;
  EntityId entity = 0;
  bool pickable = true;
  MotionType motion = kStatic;
  bool sensor = false;
  bool queryOnly = false;
  ShapeRef shape;
  std::unique_ptr<btRigidBody> rigid;
  // The velocity a kinematic body moves by; Bullet moves kinematic bodies only by their pose.
  btVector3 kinematicLinear{0, 0, 0};
  btVector3 kinematicAngular{0, 0, 0};
  // Whether the body was active when raw poses were last written.
  bool activeAtLastWrite = false;
};

// The pose history of the body that drives an entity.
struct BodyRecord {
  EntityId entity = 0;
  BodyId body = 0;
  btVector3 scale{1, 1, 1};
  bool moving = false;
  btVector3 previousPosition{0, 0, 0};
  btVector3 currentPosition{0, 0, 0};
  btQuaternion previousRotation = btQuaternion::getIdentity();
  btQuaternion currentRotation = btQuaternion::getIdentity();
  // The pose last written into the entity, so that a body at rest shows exactly its final pose.
  btVector3 writtenPosition{0, 0, 0};
  btQuaternion writtenRotation = btQuaternion::getIdentity();
};

struct ContactEvent {
  BodyId a = 0;
  BodyId b = 0;
  uint8_t kind = 0;  // 0 contact added, 1 contact removed
};

// Two bodies that started (delta 1) or stopped (-1) touching, the body that reports first in `a`.
struct ContactChange {
  uint64_t key = 0;
  BodyId a = 0;
  BodyId b = 0;
  int delta = 0;
};

// Bullet keeps a pair, with a contact manifold of about 1 KB, for every two overlapping boxes the
// broad phase offers (physics_broadphase.cpp); a body's box is its shape's, 2 cm larger all round
// and grown by its rotation. A lattice of 4,095 boxes of 10 cm (the smallest) collapsing onto its
// floor holds up to 14 pairs per body, 21 when dropped from 5 m and 35 from 20 m, most of them
// not touching, and each box overlaps at most 170 others; 1 m boxes packed together hold 12. So:
// - a moving body whose box overlaps more than kCrowdOverlaps moving bodies' boxes is in a crowd;
// - past kPairsPerBody pairs per body in the world, new pairs are declined, except a dynamic
//   body's with a static one; 4,096 bodies hold at most about 200 MB of manifolds.
inline constexpr int kCrowdOverlaps = 256;
inline constexpr size_t kPairsPerBody = 48;
// Bodies that may cover one spot where a body is put (physics_crowding.cpp). A point inside an
// ordinary pile lies in a few boxes, a few dozen for centimetre spheres (their boxes reach 2 cm past
// them); 512 leaves room for those.
inline constexpr int kBodiesPerSpot = 512;

struct PhysicsWorld {
  uint32_t capacity = kDefaultCapacity;
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<ContactDispatcher> dispatcher;
  std::unique_ptr<BoundedBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unordered_map<BodyId, std::unique_ptr<Body>> bodies;
  std::unordered_map<EntityId, BodyRecord> records;
  // Every live body of an entity, so that destroying the entity removes them all.
  std::unordered_map<EntityId, std::vector<BodyId>> bodiesOfEntity;
  std::unordered_set<BodyId> kinematicBodies;
  // Contacts that started or ended since the last step looked (physics_step.cpp).
  std::vector<ContactChange> contactChanges;
  float accumulator = 0;
  // Whether the world keeps real time; told when it starts not to.
  platform::RealTimeWatch realTime;
};

// A character controller; updated by physics_characters.cpp.
struct Character {
  EntityId entity = 0;
  btVector3 scale{1, 1, 1};
  ShapeRef shape;
  btVector3 position{0, 0, 0};
  btQuaternion rotation = btQuaternion::getIdentity();
  btVector3 velocity{0, 0, 0};
  float cosMaxSlope = 0;
  int32_t groundState = 3;
};

struct PhysicsState {
  btVector3 gravity{0, -9.81f, 0};
  uint32_t capacity = kDefaultCapacity;
  bool interpolate = true;
  uint32_t nextShapeId = 1;
  uint32_t nextCharId = 1;
  uint32_t nextBodyId = 1;
  std::unique_ptr<PhysicsWorld> world;
  bool stepped = false;
  float fraction = 0;
  std::unordered_map<ShapeId, ShapeRef> shapes;
  // Updated in id order.
  std::map<CharacterId, std::unique_ptr<Character>> characters;
  std::mutex eventMutex;
  std::vector<ContactEvent> events;
  PhysicsEventFunc eventFunc = nullptr;
  // The clock the step budget is read on; tests put their own in its place.
  platform::SecondsClock stepClock = &platform::threadCpuSeconds;
};

PhysicsState& state();
// The world when the engine exists and one is built.
PhysicsWorld* world();
// The world, built first when missing; nothing without an engine.
PhysicsWorld* ensureWorld();
Body* bodyAt(BodyId id);
Body* bodyOf(const btCollisionObject* object);

// A pose split out of an entity's world matrix.
struct EntityPose {
  btVector3 position{0, 0, 0};
  btQuaternion rotation = btQuaternion::getIdentity();
  btVector3 scale{1, 1, 1};
};
// The entity's world transform split into translation, rotation and scale; the origin, no
// rotation and scale 1 for an entity without a transform.
EntityPose entityPose(EntityId entity);
// Sets the entity's transform so that its world matrix is the pose with that scale, through its
// parent; an entity without a transform is skipped.
void writeWorldTransform(EntityId entity, const btVector3& position, const btQuaternion& rotation,
                         const btVector3& scale);

// Whether more than kBodiesPerSpot boxes of bodies that a body of `kind` could pair with, `own` not
// counted, cover the position; and the line telling that a body was not put there.
bool spotCrowded(PhysicsWorld& w, const btVector3& position, BoxKind kind, const btCollisionObject* own);
void noteDeclinedPlacement();
// The lines telling that the broad phase declined pairs: of a body in a crowd, or past the bound.
void noteCrowdedBody(int crowd);
void noteDeclinedPair(size_t perBody, size_t bound);
// The counts of declines that stopped a second ago, told from every step; and those of a world that
// ends, told then, its counts starting again.
void tellStoppedDeclines();
void endWorldDeclines();
// Whether declines wait to be told: the world's frames go on until they are.
bool declinesUntold();

// Steps of the frame's physics that live in their own files.
void removeBodyNow(PhysicsWorld& w, BodyId id);
void updateCharacters(float dt);
void releaseCharacters();
void destroyCharactersOf(EntityId entity);
Character* characterAt(CharacterId id);

// The vector scaled down to the limit's length when longer, in its direction.
btVector3 clampedLength(const btVector3& v, float limit);
// A dynamic body's linear and angular speeds brought within the limits; others are left alone.
void limitSpeed(btRigidBody& rigid);
// Bullet's solver, taking room for all of a step's contacts at once (physics_solver.cpp).
std::unique_ptr<btSequentialImpulseConstraintSolver> makeSolver();
// A manifold that touched when the step last looked goes: its contact ended.
void noteTouchingManifoldGone(const btPersistentManifold& manifold);
// Bullet's world with the speed limits applied inside each step.
std::unique_ptr<btDiscreteDynamicsWorld> makeSpeedLimitedWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairs,
                                                               btConstraintSolver* solver,
                                                               btCollisionConfiguration* configuration);

}  // namespace creator3d::physics
