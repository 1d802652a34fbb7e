// The bounds that keep the world's pairing within what Box2D 2.4 takes.
//
// Box2D pairs every two shapes whose fattened boxes (the shape's box grown by b2_aabbExtension,
// 0.1 m, on each side, and stretched ahead of a moving shape by four times its last move) overlap.
// In every step it queries its tree once for each shape whose fattened box was made or moved,
// and puts every pair found into one buffer before any contact filter is asked; the buffer's
// byte size is a 32-bit number. So the work and memory of a step grow with the pairs of what
// enters the tree: a crowd of n shapes pairs n² / 2, and 17,000 long rows crossed by 17,000
// columns pair 289 million without crowding any spot. The filter cannot help; what enters the
// tree is bounded instead:
// - Depth: a shape is not put, nor is a body teleported, enabled or moved by its velocity, where
//   the fattened boxes of other shapes lie more than kMaxDepth deep over its own box on average
//   (their overlapping areas summed, over its area). A pile of 10 cm boxes, the smallest the
//   guide advises, lies 8 to 15 deep; a heap on one spot lies as deep as it has shapes.
// - Pairs of a step: what is put, teleported or enabled between two steps, and what one step
//   moves, pairs at most stepPairBound(its shapes). A pile pairs up to 48 for each moving box.
// - Contacts: Box2D keeps a contact for each pair that involves a dynamic body. New pairs of two
//   dynamic bodies are declined past kContacts + kContactsPerShape for each shape in the world (a
//   pile makes about 23 a box); never one with a static or kinematic body, which would let a body
//   fall through its floor. Sensor shapes need no contacts (their overlaps are found after each
//   step) and get none.
// What is past the bounds is declined: a shape is not added, a teleport or enabling is not done,
// and a body that its velocity would carry there is held where it stands, disabled as by
// c2dPhysicsSetEnabled(body, false) (physics_move_bound.h). Each kind is told in lines, counted per
// world: the first at once, then at most one a second with the count so far, and the count once
// more a second after the last line, or when the world ends.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

namespace engine2d {

// Twice the deepest a collapsing pile of 10 cm boxes lies; a heap on one spot stops at 33 shapes.
constexpr float kMaxDepth = 32;
// Room for one shape whose box overlaps tens of thousands of others (a large sensor, a floor put
// beneath a pile), and for each shape what a box 32 deep overlaps (a moving box of a pile
// overlaps up to 48).
constexpr int64_t kStepPairs = 1 << 16;
constexpr int64_t kStepPairsPerShape = 128;
// About 250 bytes a contact: 64 MB, and 16 KB a shape, what a world packed to the depth bound
// keeps (a box 32 deep overlaps about 128 others, each pair shared by two), nearly three times
// the 23 of a pile.
constexpr int64_t kContacts = 1 << 18;
constexpr int64_t kContactsPerShape = 64;

// The pairs one step may make for what `shapes` shapes bring into the tree.
constexpr int64_t stepPairBound(int64_t shapes) { return kStepPairs + kStepPairsPerShape * shapes; }

// Whether the shapes may be put on the body at the transform; their pairs are then counted into
// the next step's. True while the body is disabled: it takes no place until it is enabled.
bool admitShapes(const b2Body* body, const b2Shape* const* shapes, int count, const b2Transform& xf);
// The same for the body's own shapes at another transform (a teleport, or enabling it).
bool admitBodyAt(const b2Body* body, const b2Transform& xf);

// Lines for what was declined.
void noteDeclinedShape();
void noteDeclinedMove();
void noteHeldBody();
// Tells the counts of declines that stopped; every frame the world is stepped.
void tellStoppedDeclines();
// Whether declines wait to be told: the world's frames go on until they are.
bool declinesUntold();

// A Box2D step began by pairing what was admitted before it.
void pendingPaired();
// Forgets what the last world's shapes were admitted and expected at, and tells its declines
// not yet told.
void resetCrowding();

// The filter to install on every new world: Box2D's default filtering, then the contact bound.
b2ContactFilter* physicsContactFilter();

}  // namespace engine2d
