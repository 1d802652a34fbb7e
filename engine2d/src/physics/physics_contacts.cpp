// Contact begin and end events, once per pair of logical shapes: Box2D reports fixture pairs,
// and a capsule's three fixtures may touch the same shape at once. A fixed step runs several
// Box2D steps; a pair that parts and touches again within one fixed step reports nothing, as
// it touched before the step and still does (its end would otherwise follow its begin).
#include <algorithm>
#include <unordered_map>

#include "physics_events.h"

namespace engine2d {

EventBuckets g_eventBuckets;

namespace {

struct PairState {
  int32_t touching = 0;  // fixture pairs of these two shapes now touching
  int32_t shapeA = 0;    // Box2D's shape A and B of the first touch, kept for the end
  int32_t shapeB = 0;
};

std::unordered_map<uint64_t, PairState> g_pairs;

// Ends queued by the Box2D steps of the fixed step under way, which a new touch of the same pair
// in a later Box2D step of it takes back.
struct StepEnd {
  uint64_t key;
  PairState pair;
  size_t index;  // in the contact end bucket
};
std::vector<StepEnd> g_stepEnds;
bool g_inStep = false;

// A touch of a pair that parted earlier in this fixed step: its end is taken back and the pair
// is touching as before. False when the pair did not part in this fixed step.
bool takeBackStepEnd(uint64_t key) {
  if (!g_inStep) return false;
  const auto it = std::find_if(g_stepEnds.begin(), g_stepEnds.end(),
                               [key](const StepEnd& end) { return end.key == key; });
  if (it == g_stepEnds.end()) return false;
  std::vector<PhysEvent>& ends = g_eventBuckets.contactEnd;
  ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(it->index));
  for (StepEnd& later : g_stepEnds)
    if (later.index > it->index) --later.index;
  g_pairs[key] = it->pair;
  g_stepEnds.erase(it);
  return true;
}

uint64_t pairKey(int32_t a, int32_t b) {
  const uint32_t lo = static_cast<uint32_t>(a < b ? a : b);
  const uint32_t hi = static_cast<uint32_t>(a < b ? b : a);
  return (static_cast<uint64_t>(lo) << 32) | hi;
}

class ContactRecorder final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override { record(contact, true); }
  void EndContact(b2Contact* contact) override { record(contact, false); }

 private:
  static void record(b2Contact* contact, bool begin) {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    // Sensors have their own overlap pass.
    if (fa->IsSensor() || fb->IsSensor()) return;
    const int32_t a = shapeIdOf(fa);
    const int32_t b = shapeIdOf(fb);
    if (a == 0 || b == 0) return;
    const uint64_t key = pairKey(a, b);
    if (begin) {
      if (takeBackStepEnd(key)) return;
      PairState& pair = g_pairs[key];
      if (pair.touching++ == 0) {
        pair.shapeA = a;
        pair.shapeB = b;
        g_eventBuckets.contactBegin.push_back(
            PhysEvent{entityOfShape(a), entityOfShape(b), C2D_PHYSICS_CONTACT_BEGIN});
      }
      return;
    }
    auto it = g_pairs.find(key);
    if (it == g_pairs.end()) return;
    if (--it->second.touching > 0) return;
    PairState pair = it->second;
    g_pairs.erase(it);
    std::vector<PhysEvent>& ends = g_eventBuckets.contactEnd;
    ends.push_back(
        PhysEvent{entityOfShape(pair.shapeA), entityOfShape(pair.shapeB), C2D_PHYSICS_CONTACT_END});
    if (g_inStep) {
      pair.touching = 1;
      g_stepEnds.push_back(StepEnd{key, pair, ends.size() - 1});
    }
  }
};

ContactRecorder g_recorder;

}  // namespace

int32_t entityOfShape(int32_t shape) {
  if (shape < 1 || static_cast<size_t>(shape) >= g_physics.shapes.size()) return 0;
  const LogicalShape& s = g_physics.shapes[shape];
  return s.alive ? s.entity : 0;
}

b2ContactListener* physicsContactListener() { return &g_recorder; }

void beginStepContacts() {
  g_stepEnds.clear();
  g_inStep = true;
}

void queueStepEvents() {
  g_inStep = false;
  g_stepEnds.clear();
  EventBuckets& e = g_eventBuckets;
  std::vector<PhysEvent>& q = g_physics.queue;
  for (std::vector<PhysEvent>* bucket :
       {&e.contactBegin, &e.contactEnd, &e.sensorBegin, &e.sensorEnd}) {
    q.insert(q.end(), bucket->begin(), bucket->end());
    bucket->clear();
  }
}

void resetContactPairs() {
  g_pairs.clear();
  g_stepEnds.clear();
  g_inStep = false;
}

}  // namespace engine2d
