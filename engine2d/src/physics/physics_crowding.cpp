// The depth, step pair and contact bounds (see physics_crowding.h).
#include "physics_crowding.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "physics_move_bound.h"
#include "physics_proxies.h"
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

namespace engine2d {

namespace {

// What was put, teleported or enabled since the last step: the tree pairs it in the next one.
struct Pending {
  int64_t pairs = 0;
  int64_t shapes = 0;
};
Pending g_pending;

std::vector<b2AABB> g_boxes;  // reused: the boxes being admitted

// Whether the boxes may join the tree; on success their pairs are counted as pending. The shapes
// of `skip` (a body being moved) are not counted where they are now.
bool admitBoxes(const b2AABB* boxes, int count, const b2Body* skip) {
  const int64_t room = stepPairBound(g_pending.shapes + count) - g_pending.pairs;
  int64_t pairs = 0;
  for (int i = 0; i < count; ++i) {
    PairTally tally(boxes[i], room - pairs);
    tallyWorld(tally, [skip](int32 proxy) {
      return skip != nullptr &&
             static_cast<const b2FixtureProxy*>(broadPhase().GetUserData(proxy))->fixture->GetBody() == skip;
    });
    pairs += tally.pairs();
    if (tally.crowded() || pairs > room) return false;
  }
  g_pending.pairs += pairs;
  g_pending.shapes += count;
  return true;
}

// A line for the first decline of a kind in a world at once, then at most one a second with the
// count so far: a crowd declines thousands in a frame, and a line each would flood the output.
// The count is told once more when the declines stop, and when the world ends.
class DeclineLine {
 public:
  explicit DeclineLine(std::string what) : what_(std::move(what)) {}
  void note() {
    if (count_.note()) tell();
  }
  void tellIfStopped() {
    if (count_.lineOwed()) tell();
  }
  bool untold() const { return count_.untold(); }
  void endWorld() {
    if (count_.untold()) tell();
    count_.restart();
  }

 private:
  void tell() const {
    platform::printErrorLine("2D physics: declined " + what_ + ": " + std::to_string(count_.count()) + " so far");
  }

  std::string what_;
  platform::ThrottledCount count_;
};

const std::string kWhere = "where other shapes' boxes lie more than " + std::to_string(static_cast<int>(kMaxDepth)) +
                           " deep or one step would pair more than " + std::to_string(kStepPairs) + " + " +
                           std::to_string(kStepPairsPerShape) + " a shape";
DeclineLine g_shapeLine("shapes put " + kWhere);
DeclineLine g_moveLine("bodies teleported or enabled " + kWhere);
DeclineLine g_heldLine("moves of bodies by their velocities " + kWhere + " (the bodies are held, disabled)");
DeclineLine g_pairLine("contacts between dynamic bodies past the bound of " + std::to_string(kContacts) + " + " +
                       std::to_string(kContactsPerShape) + " a shape");

class ContactBound final : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    // Sensor overlaps are found after each step; a contact would only cost.
    if (a->IsSensor() || b->IsSensor()) return false;
    // A dynamic body keeps every pair with what may hold it up.
    if (a->GetBody()->GetType() != b2_dynamicBody || b->GetBody()->GetType() != b2_dynamicBody) return true;
    const b2World& world = *g_physics.world;
    if (world.GetContactCount() < kContacts + kContactsPerShape * world.GetProxyCount()) return true;
    g_pairLine.note();
    return false;
  }
};

ContactBound g_contactBound;

DeclineLine* const kLines[] = {&g_shapeLine, &g_moveLine, &g_heldLine, &g_pairLine};

}  // namespace

bool admitShapes(const b2Body* body, const b2Shape* const* shapes, int count, const b2Transform& xf) {
  if (!body->IsEnabled()) return true;
  g_boxes.clear();
  for (int i = 0; i < count; ++i) g_boxes.push_back(fattenedBox(*shapes[i], xf));
  return admitBoxes(g_boxes.data(), count, nullptr);
}

bool admitBodyAt(const b2Body* body, const b2Transform& xf) {
  g_boxes.clear();
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) g_boxes.push_back(fattenedBox(*f->GetShape(), xf));
  // The body's own shapes leave the place they pair at now.
  return admitBoxes(g_boxes.data(), static_cast<int>(g_boxes.size()), body);
}

void noteDeclinedShape() { g_shapeLine.note(); }
void noteDeclinedMove() { g_moveLine.note(); }

void noteHeldBody() { g_heldLine.note(); }

void pendingPaired() { g_pending = Pending{}; }

void tellStoppedDeclines() {
  for (DeclineLine* line : kLines) line->tellIfStopped();
}

bool declinesUntold() {
  for (const DeclineLine* line : kLines) {
    if (line->untold()) return true;
  }
  return false;
}

void resetCrowding() {
  for (DeclineLine* line : kLines) line->endWorld();
  g_pending = Pending{};
  g_boxes.clear();
  resetMoveBounds();
}

b2ContactFilter* physicsContactFilter() { return &g_contactBound; }

}  // namespace engine2d
