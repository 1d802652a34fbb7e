// The physics steps the frame driver runs, and the hooks the rest of the engine calls.
#pragma once

#include <cstdint>

namespace engine2d {

// Fixed-step advance by dt seconds; events of each step are queued.
void c2d_physicsStep(float dt);
// Writes the interpolated body poses into their entities.
void c2d_physicsSyncForRender();
// Hands the queued events to the callback and empties the queue.
void c2d_flushPhysicsEvents();
// Whether a frame would move a body or deliver an event: a moving body is awake (and enabled),
// or fell asleep between the last two steps and so still shows a pose between them, or events
// wait for delivery.
bool c2d_physicsAdvances();

// An entity is being destroyed: its bodies stop driving it, so they can never move or name an
// entity that later takes the same id.
void physicsForgetEntity(int32_t entity);

// Destroys the world and forgets every body, event and the callback. For tests.
void resetPhysics();

}  // namespace engine2d
