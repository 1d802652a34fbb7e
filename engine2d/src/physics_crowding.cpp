// Crowded spots and the contact budget (see physics_crowding.h).
#include "physics_crowding.h"

#include <string>
#include <utility>

#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

namespace engine2d {

namespace {

// Counts the fattened boxes of other bodies' shapes that cover a spot, up to one past the bound.
class SpotCount final : public b2QueryCallback {
 public:
  explicit SpotCount(const b2Body* own) : own_(own) {}
  bool ReportFixture(b2Fixture* fixture) override {
    if (fixture->GetBody() == own_) return true;
    return ++count_ <= kShapesPerSpot;
  }
  bool crowded() const { return count_ > kShapesPerSpot; }

 private:
  const b2Body* own_;
  int32_t count_ = 0;
};

bool centreCrowded(const b2Body* body, const b2Shape& shape, const b2Transform& xf) {
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  const b2Vec2 centre = box.GetCenter();
  const b2Vec2 nudge(b2_linearSlop, b2_linearSlop);
  b2AABB spot;
  spot.lowerBound = centre - nudge;
  spot.upperBound = centre + nudge;
  SpotCount count(body);
  g_physics.world->QueryAABB(&count, spot);
  return count.crowded();
}

// A line for the first decline of a kind at once, then at most one a second, with the count so
// far: a heap of shapes declines thousands in a frame, and a line each would flood the output.
class DeclineLine {
 public:
  explicit DeclineLine(std::string what) : what_(std::move(what)) {}
  void note() {
    if (count_.note()) {
      platform::printErrorLine("2D physics: declined " + what_ + ": " + std::to_string(count_.count()) + " so far");
    }
  }

 private:
  std::string what_;
  platform::ThrottledCount count_{4096};
};

const std::string kSpot = "where more than " + std::to_string(kShapesPerSpot) + " shapes cover one spot";
DeclineLine g_shapeLine("shapes put " + kSpot + " (pairs past the bound)");
DeclineLine g_moveLine("bodies moved or enabled " + kSpot + " (pairs past the bound)");
DeclineLine g_pairLine("touching pairs past the bound of " + std::to_string(kContactBudget) + " contacts");

class ContactBudget final : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    if (g_physics.world->GetContactCount() < kContactBudget) return true;
    g_pairLine.note();
    return false;
  }
};

ContactBudget g_budget;

}  // namespace

bool placementCrowded(const b2Body* body, const b2Shape* const* shapes, int count, const b2Transform& xf) {
  if (!body->IsEnabled()) return false;
  for (int i = 0; i < count; ++i)
    if (centreCrowded(body, *shapes[i], xf)) return true;
  return false;
}

bool bodyCrowdedAt(const b2Body* body, const b2Transform& xf) {
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    if (centreCrowded(body, *f->GetShape(), xf)) return true;
  return false;
}

void noteDeclinedShape() { g_shapeLine.note(); }
void noteDeclinedMove() { g_moveLine.note(); }

b2ContactFilter* physicsContactFilter() { return &g_budget; }

}  // namespace engine2d
