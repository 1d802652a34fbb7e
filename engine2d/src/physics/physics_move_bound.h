// The bounds for bodies moved by their velocities (see physics_crowding.h).
//
// Box2D moves a shape's proxy, and pairs it anew, when the shape's swept box leaves its fattened
// box; a crowd that gathers in one step (bodies each driven onto one spot in a frame's time)
// pairs n² / 2 in that step, before anything after it could act. So before each Box2D step the
// moves are foreseen: each awake body's pose after the step (its velocity, with gravity, its
// forces and damping for a dynamic body, cut to Box2D's largest move), and from it the box Box2D
// will move each of its proxies to. The movers are admitted one body after another, each counted
// against the shapes that stay and the movers admitted before it; a body that would lie past the
// depth bound, or bring the step's pairs past its bound, is held where it stands (disabled)
// before Box2D pairs it. Contacts may push a dynamic body elsewhere than foreseen: after the step,
// the shapes whose boxes left what was foreseen are counted where they are, and held in the
// same way.
#pragma once

namespace engine2d {

// Before each Box2D step of h seconds.
void boundMovesBeforeStep(float h);
// After it.
void boundMovesAfterStep();
// Forgets what the last world's proxies were foreseen at.
void resetMoveBounds();

}  // namespace engine2d
