#pragma once
// A fresh 3D layer on the no-op backend with the physics world built, default settings and no
// event callback; helpers to step the world with a fixed frame time and to read poses.

#include "creator3d.h"
#include "physics/physics_layer.h"
#include "physics/physics_state.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace creator3d::test {

inline constexpr float kStep = 1.0f / 60.0f;

class PhysicsLayer : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// One frame: the physics step and the pose sync, as the update runs them.
void frame(float dt = kStep);
void frames(int count, float dt = kStep);
// An entity at a position (under a parent when given).
EntityId entityAt(float x, float y, float z, EntityId parent = 0);
std::array<float, 16> worldMatrix(EntityId entity);
std::array<float, 3> worldPosition(EntityId entity);
// The body's pose as Bullet holds it.
btVector3 bodyPosition(BodyId body);

struct RecordedEvent {
  EntityId a;
  EntityId b;
  int32_t kind;
  bool operator==(const RecordedEvent&) const = default;
};
// Events delivered to the callback that startRecording registers.
std::vector<RecordedEvent>& recordedEvents();
void startRecording();

}  // namespace creator3d::test
