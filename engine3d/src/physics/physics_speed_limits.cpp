// Speed limits of dynamic bodies: 500 m/s and a quarter turn per 60 Hz step. They hold inside a
// step, before Bullet predicts and integrates the motion, and not only after it: a body carried
// over a million metres in one step would be taken out of the simulation by the broadphase for
// good, and a fast one would pass through walls.
#include "physics_state.h"

#include <cmath>

namespace creator3d {
namespace physics {
namespace {

class SpeedLimitedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    limitAll();
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  }
  void integrateTransforms(btScalar timeStep) override {
    limitAll();
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }

 private:
  void limitAll() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) limitSpeed(*m_nonStaticRigidBodies[i]);
  }
};

}  // namespace

// In double: the squared length of a finite float vector may overflow a float (about 1.8e19 and
// more), which would scale the vector to zero.
btVector3 clampedLength(const btVector3& v, float limit) {
  const double x = v.x(), y = v.y(), z = v.z();
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length <= limit) return v;
  const double scale = limit / length;
  return btVector3(static_cast<btScalar>(x * scale), static_cast<btScalar>(y * scale), static_cast<btScalar>(z * scale));
}

void limitSpeed(btRigidBody& rigid) {
  if (rigid.isStaticOrKinematicObject()) return;
  rigid.setLinearVelocity(clampedLength(rigid.getLinearVelocity(), kMaxLinearSpeed));
  rigid.setAngularVelocity(clampedLength(rigid.getAngularVelocity(), kMaxAngularSpeed));
}

std::unique_ptr<btDiscreteDynamicsWorld> makeSpeedLimitedWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairs,
                                                               btConstraintSolver* solver,
                                                               btCollisionConfiguration* configuration) {
  return std::make_unique<SpeedLimitedWorld>(dispatcher, pairs, solver, configuration);
}

}  // namespace physics
}  // namespace creator3d
