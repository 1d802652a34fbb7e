// The physics bridge's process-wide state. Box2D 2.4 works in metres with fixed tolerances, so
// every length crossing into it is divided by the units per metre and every length coming back
// multiplied by it; densities are scaled so that mass stays density × area in world units.
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "c2d.h"
#include "platform/step_budget.h"

namespace engine2d {

// Box2D 2.4 knows no sub-steps: the sub-step count sets the solver iterations of a fixed step,
// shared among its Box2D steps. The cap keeps a wild count from stalling a frame.
constexpr int32_t kMaxSubStepsForIterations = 64;
constexpr float kFixedStep = 1.0f / 60.0f;
// Bodies move at most this fast, in metres per second (Box2D's metres, so 400 × units per metre
// in world units per second).
constexpr float kMaxSpeed = 400.0f;
// Box2D 2.4 moves a body at most b2_maxTranslation (2 m) per step and cuts its velocity to that:
// 120 m/s in one step of 1/60 s. A fixed step therefore runs as this many Box2D steps, whose
// cap lies above the limit; the limit itself is then kept by clamping.
constexpr int32_t kBox2DStepsPerFixedStep = 4;
static_assert(b2_maxTranslation * kBox2DStepsPerFixedStep / kFixedStep > kMaxSpeed);
// Bounds the catch-up of a long gap between frames; the frame's CPU budget bounds its steps
// (platform/step_budget.h).
constexpr float kMaxAccumulated = 0.25f;
// Scales beyond these would push world-unit numbers out of the float range inside Box2D.
constexpr float kMinUnitsPerMeter = 1e-3f;
constexpr float kMaxUnitsPerMeter = 1e6f;
// Largest velocity change (m/s) one impulse or one step of force may cause; more would
// overflow Box2D's speed clamp into NaN.
constexpr double kMaxVelocityChange = 1e15;
// Box2D's own bound for sound values: beyond about 16 km floats lose the precision its
// tolerances need, and far geometry trips its asserts (which abort in Debian's build).
// Bodies are placed, and shapes reach, no farther than this from the origin.
constexpr float kHugeMeters = 100000.0f;

struct Pose2 {
  float x = 0, y = 0, angle = 0;  // world units, radians
};

struct PhysBody {
  b2Body* body = nullptr;
  int32_t entity = 0;  // 0 once the entity was destroyed: the body then drives nothing
  bool alive = false;
  bool moving = false;  // kinematic or dynamic
  Pose2 previous;
  Pose2 current;
  b2Vec2 force{0, 0};  // Box2D's units: the forces given for the fixed step under way
};

// One shape as the script added it. A capsule is three Box2D fixtures sharing one record, so
// its events are counted once per pair of records.
struct LogicalShape {
  bool alive = false;
  bool sensor = false;
  int32_t body = 0;
  int32_t entity = 0;
};

struct PhysEvent {
  int32_t entityA = 0;
  int32_t entityB = 0;
  int32_t kind = 0;
};

struct PhysicsState {
  std::unique_ptr<b2World> world;  // null: no world
  float unitsPerMeter = 1;
  int32_t subSteps = 4;
  float accumulator = 0;
  float fraction = 0;
  std::vector<PhysBody> bodies;  // slot 0 is a dummy
  std::vector<int32_t> freeBodies;
  std::vector<LogicalShape> shapes;  // slot 0 is a dummy: fixture user data 0 means none
  std::vector<int32_t> freeShapes;
  std::vector<PhysEvent> queue;  // events of the frame, delivered after it
  C2DPhysicsEventCallback callback = nullptr;
  // The clock a frame's steps are measured on against the step budget; tests put their own here.
  platform::SecondsClock stepClock = &platform::threadCpuSeconds;
  // Whether the world keeps real time; told when it starts not to.
  platform::RealTimeWatch realTime;
};

extern PhysicsState g_physics;

inline bool isLiveBody(int32_t id) {
  return g_physics.world && id >= 1 && static_cast<size_t>(id) < g_physics.bodies.size() &&
         g_physics.bodies[id].alive;
}

// World units to Box2D metres and back.
inline float toMeters(float units) { return units / g_physics.unitsPerMeter; }
inline float toUnits(float meters) { return meters * g_physics.unitsPerMeter; }
inline b2Vec2 toMeters(float x, float y) { return b2Vec2(toMeters(x), toMeters(y)); }

// Script numbers that may enter the simulation: finite and small enough that squaring them
// inside Box2D cannot overflow.
bool isSaneNumber(float v);
inline bool areSane(std::initializer_list<float> values) {
  for (float v : values)
    if (!isSaneNumber(v)) return false;
  return true;
}

// Whether a position or an extent in metres lies within kHugeMeters.
inline bool withinHuge(float meters) { return std::fabs(meters) <= kHugeMeters; }
inline bool withinHuge(const b2Vec2& p) { return withinHuge(p.x) && withinHuge(p.y); }

// The logical shape id a fixture carries as its user data (0 for none). Box2D 2.4 offers the
// user data only through a non-const accessor; reading it changes nothing.
inline int32_t shapeIdOf(const b2Fixture* fixture) {
  return static_cast<int32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
int32_t allocLogicalShape(int32_t body, int32_t entity, bool sensor);

}  // namespace engine2d
