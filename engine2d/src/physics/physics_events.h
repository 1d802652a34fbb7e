// Contact and sensor events of the physics world. Box2D 2.4 reports contacts per fixture pair
// through a listener, inside the step and also when a body is removed or disabled; sensors are
// tracked here by an overlap pass after each step, so they see every body type, sleeping
// bodies and other sensors. Events gather in four buckets that each step empties into the queue in the order
// contact begin, contact end, sensor begin, sensor end; an end caused between steps goes out
// with the next step, ahead of that step's own ends.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "physics_state.h"

namespace engine2d {

// Events waiting for the end of the next step, one bucket per kind.
struct EventBuckets {
  std::vector<PhysEvent> contactBegin, contactEnd, sensorBegin, sensorEnd;
};
extern EventBuckets g_eventBuckets;

// The entity a logical shape names now (0 for a freed or detached shape).
int32_t entityOfShape(int32_t shape);

// The listener to install on every new world.
b2ContactListener* physicsContactListener();

// Before a fixed step's Box2D steps: ends from here on may be taken back by a new touch.
void beginStepContacts();
// Finds the sensor overlaps after a step and records their begins and ends.
void updateSensorOverlaps();
// Moves the buckets into the queue, in order, and closes the fixed step.
void queueStepEvents();
// Before a body's fixtures are destroyed: ends the sensor overlaps its shapes take part in.
void endSensorOverlapsOfBody(int32_t body);
// Drops the logical shape's overlap record when the shape is freed.
void forgetSensorOverlaps(int32_t shape);
// Forgets the contact pair counts.
void resetContactPairs();
// Forgets every pair count, overlap and pending event.
void resetPhysicsEvents();

}  // namespace engine2d
