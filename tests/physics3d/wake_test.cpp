// Whether time alone moves the open 3D scene (advancesWithTime), as a sleeping view asks it at
// every turn of the main loop: the answer is kept between changes, and follows every change that
// bears on it - bodies falling asleep in a step, woken, moved, made and removed, characters given
// a velocity, the scene closed and opened.
#include "physics_fixture.h"

#include <functional>

namespace creator3d::test {
namespace {

class WakeState : public PhysicsLayer {
 protected:
  void SetUp() override {
    PhysicsLayer::SetUp();
    if (HasFatalFailure()) return;
    scene = createScene();
    openScene(scene);
    const EntityId floor = entityAt(0, -1, 0);
    ASSERT_NE(physicsCreateBox(floor, 10, 0.5f, 10, 0, 0), 0u);
    box = physicsCreateBox(entityAt(0, 0.5f, 0), 0.5f, 0.5f, 0.5f, 2, 0);
    ASSERT_NE(box, 0u);
  }

  // Frames until nothing advances any more (at most 20 s of them): whether it came to rest.
  static bool settles() {
    for (int i = 0; i < 1200 && advancesWithTime(); ++i) frame();
    return !advancesWithTime();
  }

  SceneId scene = 0;
  BodyId box = 0;
};

TEST_F(WakeState, FollowsEveryChangeToWhatMovesWithTime) {
  EXPECT_TRUE(advancesWithTime()) << "a new dynamic body is awake";
  ASSERT_TRUE(settles()) << "the box never came to rest";
  frames(30);
  EXPECT_FALSE(advancesWithTime()) << "a box at rest stays at rest";

  EntityId walkerEntity = 0;
  CharacterId walker = 0;
  BodyId carrier = 0;
  struct Change {
    const char* name;
    std::function<void()> make;
    bool advances;
    bool thenSettles;  // frames bring it back to rest
  };
  const Change changes[] = {
      {"an impulse", [&] { physicsApplyImpulse(box, 0, 2000, 0); }, true, true},
      {"a velocity", [&] { physicsSetLinearVelocity(box, 1, 0, 0); }, true, true},
      {"a teleport", [&] { physicsSetBodyPosition(box, 0, 3, 0); }, true, true},
      {"a new dynamic body", [&] { physicsCreateSphere(entityAt(3, 2, 0), 0.5f, 2, 0); }, true, true},
      {"a still character", [&] {
         walkerEntity = entityAt(-3, 0.5f, 0);
         walker = characterCreate(walkerEntity, physicsBuildCapsule(0.5f, 0.3f), 45);
       }, false, true},
      {"the character walking", [&] { characterSetVelocity(walker, 1, 0, 0); }, true, false},
      {"the character stopped", [&] { characterSetVelocity(walker, 0, 0, 0); }, false, true},
      {"a kinematic body with a velocity", [&] {
         carrier = physicsCreateBox(entityAt(0, 6, 0), 0.5f, 0.1f, 0.5f, 1, 0);
         physicsSetLinearVelocity(carrier, 0, 0, 1);
       }, true, false},
      {"the kinematic body removed", [&] { physicsRemoveBody(carrier); }, false, true},
      {"the box woken, then the scene closed", [&] {
         physicsApplyImpulse(box, 0, 2000, 0);
         closeScene();
       }, false, false},
      {"the scene opened again", [&] { openScene(scene); }, true, true},
      {"the box woken, then removed", [&] {
         physicsApplyImpulse(box, 0, 2000, 0);
         physicsRemoveBody(box);
       }, false, true},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(advancesWithTime(), change.advances) << change.name;
    // Asked again without a change, the answer stands.
    EXPECT_EQ(advancesWithTime(), change.advances) << change.name << ", asked again";
    if (change.thenSettles) {
      EXPECT_TRUE(settles()) << change.name << ": never came to rest";
    }
  }
}

}  // namespace
}  // namespace creator3d::test
