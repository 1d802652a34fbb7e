// Bodies heaped on one spot. Bullet's broad phase offers a pair for every two overlapping boxes
// whenever one of them moves, so n bodies on one spot cost n² offers a step even when the pair
// budget declines them (4,096 boxes: 17 million a step, seconds a frame). A body is therefore not
// put where more than kBodiesPerSpot other bodies' boxes already cover its position: creating it
// there answers 0, and a teleport there does nothing, each told in a line.
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

#include <string>

namespace creator3d::physics {
namespace {

class SpotCount final : public btBroadphaseAabbCallback {
 public:
  explicit SpotCount(const btCollisionObject* own) : own_(own) {}
  bool process(const btBroadphaseProxy* proxy) override {
    if (proxy->m_clientObject != own_) ++count_;
    return true;
  }
  int count() const { return count_; }

 private:
  const btCollisionObject* own_;
  int count_ = 0;
};

}  // namespace

bool spotCrowded(PhysicsWorld& w, const btVector3& position, const btCollisionObject* own) {
  const btVector3 nudge(0.001f, 0.001f, 0.001f);
  SpotCount count(own);
  w.broadphase->aabbTest(position - nudge, position + nudge, count);
  return count.count() > kBodiesPerSpot;
}

void noteDeclinedPlacement() {
  static platform::ThrottledCount declined(4096);
  if (!declined.note()) return;
  platform::printErrorLine("3D physics: declined bodies put where more than " + std::to_string(kBodiesPerSpot) +
                           " bodies cover one spot (pairs past the bound): " + std::to_string(declined.count()) +
                           " so far");
}

}  // namespace creator3d::physics
