// Bodies put on one spot, and the lines telling what the world declined. A body is not put where
// more than kBodiesPerSpot boxes of bodies it could pair with already cover its position: creating
// it there answers 0, and a teleport there does nothing. Bodies that never pair with it do not
// count, so a pool of kinematic or static bodies parked on one spot takes any number more of them.
// Declines are told in lines, counted per world: the first at once, then at most one a second with
// the count so far (a crowd declines pairs on every step), and the count once more a second after
// the last line, or when the world ends.
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

#include <string>

namespace creator3d::physics {

namespace {

// A kind of decline; its text is made only when a line is told, from the bounds last noted.
struct DeclineLine {
  using What = std::string (*)(size_t, size_t);
  explicit DeclineLine(What text) : what(text) {}

  What what;
  platform::ThrottledCount count;
  size_t first = 0, second = 0;

  void note(size_t a, size_t b) {
    first = a;
    second = b;
    if (count.note()) {
      tell();
    } else {
      // A sleeping view wakes for the line still owed.
      noteWakeChange();
    }
  }
  void tell() const {
    platform::printErrorLine("3D physics: declined " + what(first, second) + ": " + std::to_string(count.count()) +
                             " so far");
  }
};

DeclineLine g_placements{[](size_t, size_t) {
  return "bodies put where more than " + std::to_string(kBodiesPerSpot) +
         " bodies they could pair with cover one spot (pairs past the bound)";
}};
DeclineLine g_crowded{[](size_t crowd, size_t) {
  return "the pairs of bodies in a crowd (a box overlapping more than " + std::to_string(crowd) +
         " moving bodies' boxes)";
}};
DeclineLine g_pairs{[](size_t perBody, size_t bound) {
  return "new pairs past the bound of " + std::to_string(perBody) + " pairs per body (" + std::to_string(bound) +
         " pairs)";
}};

DeclineLine* const kLines[] = {&g_placements, &g_crowded, &g_pairs};

}  // namespace

bool spotCrowded(PhysicsWorld& w, const btVector3& position, BoxKind kind, const btCollisionObject* own) {
  const btBroadphaseProxy* ownProxy = own == nullptr ? nullptr : own->getBroadphaseHandle();
  return w.broadphase->countPairableAt(position, kind, ownProxy, kBodiesPerSpot) > kBodiesPerSpot;
}

void noteDeclinedPlacement() { g_placements.note(0, 0); }

void noteCrowdedBody(int crowd) { g_crowded.note(static_cast<size_t>(crowd), 0); }

void noteDeclinedPair(size_t perBody, size_t bound) { g_pairs.note(perBody, bound); }

void tellStoppedDeclines() {
  for (DeclineLine* line : kLines) {
    if (line->count.lineOwed()) line->tell();
  }
}

bool declinesUntold() {
  for (const DeclineLine* line : kLines) {
    if (line->count.untold()) return true;
  }
  return false;
}

void endWorldDeclines() {
  for (DeclineLine* line : kLines) {
    if (line->count.untold()) line->tell();
    line->count.restart();
  }
}

}  // namespace creator3d::physics
