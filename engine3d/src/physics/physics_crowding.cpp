// Bodies put on one spot, and the lines telling what the world declined. A body is not put where
// more than kBodiesPerSpot boxes of bodies it could pair with already cover its position: creating
// it there answers 0, and a teleport there does nothing. Bodies that never pair with it do not
// count, so a pool of kinematic or static bodies parked on one spot takes any number more of them.
// Declines are told in lines: the first at once, then at most one a second with the count so far
// (a crowd declines pairs on every step); the clock is read only every so many declines.
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

#include <string>

namespace creator3d::physics {

bool spotCrowded(PhysicsWorld& w, const btVector3& position, BoxKind kind, const btCollisionObject* own) {
  const btBroadphaseProxy* ownProxy = own == nullptr ? nullptr : own->getBroadphaseHandle();
  return w.broadphase->countPairableAt(position, kind, ownProxy, kBodiesPerSpot) > kBodiesPerSpot;
}

void noteDeclinedPlacement() {
  static platform::ThrottledCount declined(4096);
  if (!declined.note()) return;
  platform::printErrorLine("3D physics: declined bodies put where more than " + std::to_string(kBodiesPerSpot) +
                           " bodies they could pair with cover one spot (pairs past the bound): " +
                           std::to_string(declined.count()) + " so far");
}

void noteCrowdedBody(int crowd) {
  static platform::ThrottledCount declined(4096);
  if (!declined.note()) return;
  platform::printErrorLine("3D physics: declined the pairs of bodies in a crowd (a box overlapping more than " +
                           std::to_string(crowd) + " moving bodies' boxes): " + std::to_string(declined.count()) +
                           " so far");
}

void noteDeclinedPair(size_t perBody, size_t bound) {
  static platform::ThrottledCount declined(4096);
  if (!declined.note()) return;
  platform::printErrorLine("3D physics: declined new pairs past the bound of " + std::to_string(perBody) +
                           " pairs per body (" + std::to_string(bound) +
                           " pairs): " + std::to_string(declined.count()) + " so far");
}

}  // namespace creator3d::physics
