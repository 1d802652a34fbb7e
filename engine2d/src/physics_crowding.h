// The bounds that keep the world within what Box2D 2.4 takes.
//
// In every step Box2D queries its tree once for each shape whose fattened box moved and puts a
// pair into one buffer for each fattened box that box overlaps, before any contact filter is
// asked; the buffer's byte size is a 32-bit number. Shapes heaped on one spot make that buffer,
// and the contacts made from it, grow with the square of their number: 30,000 boxes on one spot
// pass 2^31 bytes in the first step and crash the process, 3,000 make 4.5 million contacts.
// Two bounds hold it:
// - a shape is not put where more than kShapesPerSpot fattened boxes already cover the centre of
//   its box: adding it, and teleporting or enabling its body there, is declined;
// - the contact filter declines new touching pairs once the world holds kContactBudget contacts.
// Each kind of decline is told in a line: the first at once, then at most one a second.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

namespace engine2d {

// Box2D fattens every shape's box by b2_aabbExtension (0.1 m) on each side, so a point inside a
// close pile lies in the fattened boxes of about (0.2 m / shape size)² shapes: a few for shapes
// of ordinary size, about 120 for the smallest shapes worth simulating (1 cm). 256 leaves room
// for those and keeps a heap on one spot at 256² / 2 (about 33,000) pairs.
constexpr int32_t kShapesPerSpot = 256;
// A pile makes two to four contacts per body (its fattened neighbours, each pair counted once):
// 30,000 piled boxes make fewer than 120,000. Twice that keeps a contact's share of memory
// (about 250 bytes with its manifold) under 70 MB.
constexpr int32_t kContactBudget = 1 << 18;

// Whether any of the shapes, placed on `body` at the transform, would have its centre covered by
// more than kShapesPerSpot fattened boxes of other bodies' shapes. False while the body is
// disabled: it takes no place until it is enabled.
bool placementCrowded(const b2Body* body, const b2Shape* const* shapes, int count, const b2Transform& xf);
// The same for the body's own shapes at another transform (a teleport, or enabling it).
bool bodyCrowdedAt(const b2Body* body, const b2Transform& xf);

// Lines for what was declined.
void noteDeclinedShape();
void noteDeclinedMove();

// The filter to install on every new world: Box2D's default filtering, then the contact budget.
b2ContactFilter* physicsContactFilter();

}  // namespace engine2d
