// Particle motion, start shapes, velocity rules, world and emitter space, ribbons, curves and
// turbulence.
#include "particle_fixture.h"

#include "frame.h"

#include <cmath>
#include <numbers>

namespace creator3d::test {
namespace {

using filament::math::float3;
using filament::math::float4;

// Particle i's coordinates sit at 3i, 3i + 1 and 3i + 2 of the flat array, so particle 2 reads
// indices 6, 7 and 8; velocityOf reads the velocity array the same way.
float3 positionOf(const ParticleState& s, uint32_t i) {
  return {s.positions[3 * i], s.positions[3 * i + 1], s.positions[3 * i + 2]};
}
float3 velocityOf(const ParticleState& s, uint32_t i) {
  return {s.velocities[3 * i], s.velocities[3 * i + 1], s.velocities[3 * i + 2]};
}

// An empty subclass that gives these tests their own suite name over the ParticleLayer fixture.
class Motion : public ParticleLayer {};

TEST_F(Motion, AccelerationThenDragThenPosition) {
  // Fixed direction +x at 2 units/s, gravity, drag 0.5.
  const EntityId entity = makeEmitter(10, {3, 1, 0, 4, 6, 1, 1, 0, 0, 2, 2, 6, 3, 0, -10, 0, 7, 1, 0.5f});
  spawnParticles(entity, 1);
  updateParticles(0);  // spawned at rest in place
  // The expected values are stepped by hand in the same order the simulation must use: gravity
  // into the velocity, then drag as an exponential decay, then the position from the already
  // updated velocity.
  float3 v(2, 0, 0), p(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    updateParticles(0.1f);
    // Worked first step: v = (2, 0, 0) + (0, -1, 0) = (2, -1, 0), then times exp(-0.05) ≈ 0.951229
    // gives (1.902459, -0.951229, 0), and p becomes (0.190246, -0.095123, 0).
    v += float3(0, -10, 0) * 0.1f;
    v *= std::exp(-0.5f * 0.1f);
    p += v * 0.1f;
  }
  const ParticleState s = state(entity);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(velocityOf(s, 0)[axis], v[axis], 1e-5f);
    EXPECT_NEAR(positionOf(s, 0)[axis], p[axis], 1e-5f);
  }
  // The zero-length update at spawn adds no age, so only the three 0.1 s steps count.
  EXPECT_FLOAT_EQ(s.ages[0], 0.3f);
}

// A visible emitter with live particles changes the picture at every update; one that has
// nothing alive yet does not (see particle_wake_test.cpp), nor does a hidden one.
TEST_F(Motion, VisibleEmittersCountAsPictureChanges) {
  const EntityId entity = makeEmitter(10);
  // The emitter has not been spawned into yet, so the first update leaves the frame count
  // unchanged.
  uint64_t before = frameChangeCount();
  updateParticles(0.1f);
  EXPECT_EQ(frameChangeCount(), before) << "half a particle owed, none alive";
  // One live particle is enough for the next update to count as a change.
  spawnParticles(entity, 1);
  updateParticles(0.1f);
  EXPECT_GT(frameChangeCount(), before) << "visible, one alive";
  before = frameChangeCount();
  updateParticles(0.1f);
  EXPECT_GT(frameChangeCount(), before) << "visible, alive and moving";
  // Hiding alone must stop the count, even with the particle still alive.
  setVisible(entity, false);
  before = frameChangeCount();
  updateParticles(0.1f);
  EXPECT_EQ(frameChangeCount(), before) << "hidden";
}

TEST_F(Motion, ShapesPlaceParticlesInsideThem) {
  const EntityId box = makeEmitter(200, {3, 1, 0, 1, 7, 1, -1, 2, -3, 1, 4, 3});
  const EntityId disc = makeEmitter(200, {3, 1, 0, 1, 5, 2, 1, 2, 3, 0.5f});
  const EntityId point = makeEmitter(200, {3, 1, 0, 1, 4, 0, 7, 8, 9});
  const EntityId flat = makeEmitter(200, {3, 1, 0, 1, 5, 2, 1, 2, 3, -1});
  for (EntityId e : {box, disc, point, flat}) spawnParticles(e, 200);
  updateParticles(0);
  const ParticleState b = state(box), d = state(disc), p = state(point), f = state(flat);
  // Bounds start far outside any position, so the first particle replaces both.
  float3 low(1e9f), high(-1e9f);
  for (uint32_t i = 0; i < 200; ++i) {
    const float3 q = positionOf(b, i);
    low = min(low, q);
    high = max(high, q);
    // Disc positions are taken relative to its centre (1, 2, 3): the horizontal distance must stay
    // within radius 0.5, with 1e-6 of slack for rounding, and the height must equal the centre's.
    const float3 r = positionOf(d, i) - float3(1, 2, 3);
    EXPECT_LE(std::sqrt(r.x * r.x + r.z * r.z), 0.5f + 1e-6f);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(positionOf(p, i), float3(7, 8, 9));
    EXPECT_EQ(positionOf(f, i), float3(1, 2, 3)) << "a disc without a radius is its centre";
  }
  // Every box position must lie within the corners (-1, 2, -3) and (1, 4, 3).
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(low[axis], float3(-1, 2, -3)[axis]);
    EXPECT_LE(high[axis], float3(1, 4, 3)[axis]);
  }
  // With 200 draws the positions must also reach near the faces, so a shape that only fills its
  // middle fails: x below -0.8, z above 2.5, and y both below 2.5 and above 3.5.
  EXPECT_LT(low.x, -0.8f);
  EXPECT_GT(high.z, 2.5f);
  EXPECT_EQ(low.y < 2.5f && high.y > 3.5f, true);
}

TEST_F(Motion, VelocityKinds) {
  // A box around the origin so that "away" and "towards" differ per particle.
  const std::initializer_list<float> box = {1, 7, 1, -1, -1, -1, 1, 1, 1, 3, 1, 0};
  const EntityId random = makeEmitter(100, box);
  configure(random, {4, 6, 0, 0, 0, 0, 1, 3});
  const EntityId fixed = makeEmitter(100, box);
  configure(fixed, {4, 6, 1, 0, 0, -4, 0, 0});
  const EntityId away = makeEmitter(100, box);
  configure(away, {4, 6, 2, 0, 5, 0, 2, 2});
  const EntityId towards = makeEmitter(100, box);
  configure(towards, {4, 6, 3, 0, 5, 0, 2, 2});
  const EntityId unknown = makeEmitter(100, box);
  configure(unknown, {4, 6, 9, 0, 5, 0, 2, 2});
  for (EntityId e : {random, fixed, away, towards, unknown}) spawnParticles(e, 100);
  updateParticles(0);
  const ParticleState r = state(random), f = state(fixed), a = state(away), t = state(towards), u = state(unknown);
  // Dividing each random velocity by its speed sums directions only, so speeds between 1 and 3 do
  // not weight the mean.
  float3 sum{};
  for (uint32_t i = 0; i < 100; ++i) {
    const float speed = length(velocityOf(r, i));
    EXPECT_GE(speed, 1 - 1e-5f);
    EXPECT_LE(speed, 3 + 1e-5f);
    sum += velocityOf(r, i) / speed;
    EXPECT_EQ(velocityOf(f, i), float3(0, 0, -4));
    // Expected "away" velocity: the unit vector from (0, 5, 0) to the particle, times 2; "towards"
    // uses the reverse vector, so both depend on where each particle landed in the box.
    const float3 out = normalize(positionOf(a, i) - float3(0, 5, 0)) * 2.0f;
    const float3 in = normalize(float3(0, 5, 0) - positionOf(t, i)) * 2.0f;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(velocityOf(a, i)[axis], out[axis], 1e-5f);
      EXPECT_NEAR(velocityOf(t, i)[axis], in[axis], 1e-5f);
    }
    // The emitter named unknown matches none of the other kinds, and the test expects it to start
    // at rest.
    EXPECT_EQ(velocityOf(u, i), float3(0));
  }
  // The mean of 100 independent unit vectors spread over the sphere has a length of about 0.1,
  // while any shared direction would push it towards 1.
  EXPECT_LT(length(sum) / 100, 0.3f) << "random directions spread over the sphere";
}

TEST_F(Motion, JitterTurnsTheDirectionByTheDrawnAngles) {
  constexpr float kAngle = 0.3f;
  const EntityId entity = makeEmitter(50, {3, 1, 0, 4, 6, 1, 0, 1, 0, 1, 1, 5, 5, 1, kAngle, 0, kAngle, 0});
  spawnParticles(entity, 50);
  updateParticles(0);
  const ParticleState s = state(entity);
  for (uint32_t i = 0; i < 50; ++i) {
    const float3 v = velocityOf(s, i);
    EXPECT_NEAR(length(v), 1, 1e-5f);
    // Since the length is 1, acos of y is the angle from +y; the clamp keeps acos defined when
    // rounding puts y just past ±1.
    EXPECT_NEAR(std::acos(std::clamp(v.y, -1.0f, 1.0f)), kAngle, 1e-4f);
  }
}

TEST_F(Motion, WorldSpaceParticlesStayBehindAndSpreadAlongThePath) {
  const EntityId world = makeEmitter(10, {3, 1, 0, 12, 1, 1});
  const EntityId local = makeEmitter(10, {3, 1, 0});
  // This first update happens at the origin, so the move to x = 4 below is the path for the next
  // update's spawns.
  updateParticles(0.1f);
  setPosition(world, 4, 0, 0);
  setPosition(local, 4, 0, 0);
  spawnParticles(world, 4);
  spawnParticles(local, 4);
  updateParticles(0.1f);
  const ParticleState w = state(world), l = state(local);
  EXPECT_TRUE(w.worldSpace);
  ASSERT_EQ(w.count, 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    // The four spawns are spread over the path from 0 to 4, the i-th at (i + 1) / 4 of the way: x
    // = 1, 2, 3 and 4.
    EXPECT_FLOAT_EQ(positionOf(w, i).x, static_cast<float>(i + 1)) << "spawn " << i << " spread back along the path";
    EXPECT_EQ(positionOf(l, i), float3(0)) << "emitter space: at the emitter's origin";
  }
  // Moving the emitter again tests that world-space positions are not carried along, while
  // emitter-space ones stay at the emitter's origin.
  setPosition(world, -10, 0, 0);
  setPosition(local, -10, 0, 0);
  updateParticles(0.1f);
  EXPECT_FLOAT_EQ(positionOf(state(world), 0).x, 1.0f) << "world-space particles stay behind";
  EXPECT_EQ(positionOf(state(local), 0), float3(0));
}

TEST_F(Motion, WorldSpaceTakesTheEmitterTransformAndInheritsItsVelocity) {
  const EntityId entity = makeEmitter(10, {3, 1, 0, 12, 1, 1, 13, 1, 0.5f, 1, 4, 0, 1, 0, 0, 4, 6, 1, 1, 0, 0, 3, 3});
  setEulerAngles(entity, 0, 90, 0, 0);  // local +x turns to world -z
  // An update at rest comes before the move, so moving 2 units up over the next 0.5 s update gives
  // an emitter velocity of (0, 4, 0).
  updateParticles(0.5f);
  setPosition(entity, 0, 2, 0);
  spawnParticles(entity, 1);
  updateParticles(0.5f);
  const ParticleState s = state(entity);
  ASSERT_EQ(s.count, 1u);
  // Emitter velocity (0, 4, 0); the particle starts at the rotated shape centre, then moves 0.5 s.
  const float3 v = velocityOf(s, 0);
  // Expected velocity: local speed 3 along +x becomes (0, 0, -3) after the turn, and y is 2, half
  // of the emitter's 4 units/s.
  EXPECT_NEAR(v.x, 0, 1e-5f);
  EXPECT_NEAR(v.y, 2, 1e-5f);
  EXPECT_NEAR(v.z, -3, 1e-5f);
  const float3 p = positionOf(s, 0);
  // Expected position: the emitter's y of 2 plus 2 × 0.5, and the rotated shape centre's z of -1
  // plus -3 × 0.5.
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.y, 2 + 1, 1e-5f);
  EXPECT_NEAR(p.z, -1 - 1.5f, 1e-5f);
}

TEST_F(Motion, RibbonsKeepTheirOrderAndEndAtTheEmitter) {
  const EntityId entity = makeEmitter(20, {3, 1, 0, 15, 1, 2, 2, 2, 1, 3});
  updateParticles(0);
  EXPECT_EQ(state(entity).indexCount, 0u) << "nothing to draw";
  EXPECT_FALSE(state(entity).shown);
  spawnParticles(entity, 1);
  updateParticles(0.1f);
  // A segment is drawn with 6 indices, two triangles.
  EXPECT_EQ(state(entity).indexCount, 6u) << "one particle: one segment to the emitter";
  EXPECT_TRUE(state(entity).shown);
  spawnParticles(entity, 4);
  updateParticles(0.1f);
  ParticleState s = state(entity);
  EXPECT_EQ(s.count, 5u);
  // Five particles give five segments, one from each particle to the next and one from the last to
  // the emitter: 5 × 6 = 30.
  EXPECT_EQ(s.indexCount, 30u);
  for (uint32_t i = 1; i < s.count; ++i) EXPECT_GE(s.ages[i - 1], s.ages[i]) << "oldest first";

  // A dead particle behind a live one waits for the ones before it.
  ParticleSystem& e = emitter(entity);
  // An inverse lifetime of 100 is a lifetime of 0.01 s, so particle 1 expires at the next update
  // but stays because particle 0, ahead of it, is still alive.
  e.particles[1].inverseLifetime = 100;
  updateParticles(0.1f);
  EXPECT_EQ(state(entity).count, 5u);
  // Once particle 0 expires as well, both leave together, and the count drops from 5 to 3.
  e.particles[0].inverseLifetime = 100;
  updateParticles(0.1f);
  EXPECT_EQ(state(entity).count, 3u);
  // A 10 s step outlives every particle, and an emitter with none left draws nothing.
  updateParticles(10);
  EXPECT_EQ(state(entity).count, 0u);
  EXPECT_EQ(state(entity).indexCount, 0u);
  EXPECT_FALSE(state(entity).shown);
}

TEST_F(Motion, IndexCountsOfPointsAndBillboards) {
  const EntityId points = makeEmitter(20, {3, 1, 0});
  const EntityId quads = makeEmitter(20, {3, 1, 0, 15, 1, 1});
  EXPECT_EQ(state(points).indexCount, 0u) << "0 before the first update";
  spawnParticles(points, 7);
  spawnParticles(quads, 7);
  updateParticles(0.1f);
  // Points use one index per particle, 7 in all, and billboards use six each, 7 × 6 = 42.
  EXPECT_EQ(state(points).indexCount, 7u);
  EXPECT_EQ(state(quads).indexCount, 42u);
  // The vertex arrays are double-buffered: the index flips between 0 and 1 at each update.
  EXPECT_EQ(emitter(quads).bufferIndex, 1u);
  updateParticles(0.1f);
  EXPECT_EQ(emitter(quads).bufferIndex, 0u) << "the vertex arrays alternate";
}

TEST_F(Motion, UpdatesWithoutFramesKeepFewVertexArraysOut) {
  const EntityId entity = makeEmitter(2000, {3, 1, 0, 15, 1, 1});
  spawnParticles(entity, 2000);
  // Sixty 16 ms updates hand over vertex arrays with no frame drawn between them, yet no more than
  // 5 may be out at any update.
  for (int i = 0; i < 60; ++i) {
    updateParticles(0.016f);
    EXPECT_LE(uploadsOutstanding(emitter(entity)), 5u) << "update " << i;
  }
  finishPendingWork();
  destroyEntity(entity);
}

// While the driver is behind, an update's vertices are kept back; an update with nothing left to
// draw has no vertices to keep, so the emitter goes dark at once whatever the driver's state.
// Each round holds the driver behind for sure: it starts caught up, then updates hand over as
// many arrays as may be out without a flush between, so that the driver has none of them yet when
// the last particle dies.
TEST_F(Motion, AnEmitterGoesDarkWhenItsLastParticleDiesWhileTheDriverIsBehind) {
  const EntityId entity = makeEmitter(2000, {3, 1, 0, 15, 1, 1, 2, 2, 0.05f, 0.05f});
  for (int round = 0; round < 3; ++round) {
    finishPendingWork();
    landEngineCallbacks();
    ASSERT_EQ(uploadsOutstanding(emitter(entity)), 0u) << "round " << round << ": the driver caught up";
    spawnParticles(entity, 2000);
    // These updates hand over exactly kMaxVertexArraysOut arrays with no flush, which the next
    // assertion checks before the long update.
    for (uint32_t i = 0; i < kMaxVertexArraysOut; ++i) updateParticles(0.001f);
    ASSERT_EQ(uploadsOutstanding(emitter(entity)), kMaxVertexArraysOut) << "round " << round;
    // A 1 s step, after which the test expects no particle left, an index count of 0 and nothing
    // shown.
    updateParticles(1);
    // Nothing flushes after the update's own look at the driver: what is out now was out then.
    ASSERT_EQ(uploadsOutstanding(emitter(entity)), kMaxVertexArraysOut)
        << "round " << round << ": the driver was behind when the last particle died";
    const ParticleState s = state(entity);
    ASSERT_EQ(s.count, 0u) << "round " << round;
    ASSERT_EQ(s.indexCount, 0u) << "round " << round;
    ASSERT_FALSE(s.shown) << "round " << round;
  }
  finishPendingWork();
  destroyEntity(entity);
}

TEST_F(Motion, TurbulenceOnlyMovesTheDrawing) {
  // The two emitters share every record except the trailing group on the noisy one, so equal
  // positions show turbulence leaves the simulated particles untouched.
  const EntityId calm = makeEmitter(20, {9, 1, 5, 3, 1, 0, 1, 7, 1, -1, -1, -1, 1, 1, 1});
  const EntityId noisy = makeEmitter(20, {9, 1, 5, 3, 1, 0, 1, 7, 1, -1, -1, -1, 1, 1, 1, 8, 3, 2, 1, 3});
  spawnParticles(calm, 10);
  spawnParticles(noisy, 10);
  for (int i = 0; i < 3; ++i) updateParticles(0.1f);
  EXPECT_EQ(state(calm).positions, state(noisy).positions);
  // The noisy emitter's noise time moves on by 0.9 over the three 0.1 s updates, while the calm
  // one keeps 0.
  EXPECT_FLOAT_EQ(emitter(noisy).noiseTime, 0.9f);
  EXPECT_FLOAT_EQ(emitter(calm).noiseTime, 0.0f);
}

// One curve evaluation: key times, the a and b value at each key, the random blend value r, the
// time t and the expected result.
struct CurveCase {
  const char* what;
  std::vector<float> times, a, b;
  float random, t, expected;
};

// Worked cases: halfway between keys 0.2 and 0.8 at t = 0.5 gives 1 + 0.5 × (3 - 1) = 2; with
// random keys, t = 0.5 gives a = 0 and b = 15, and r = 0.25 blends them to 3.75. Outside the keys
// the nearest key's value holds.
TEST(ParticleCurves, EvaluateByKeys) {
  const CurveCase cases[] = {
      {"before the first key", {0.2f, 0.8f}, {1, 3}, {1, 3}, 0, 0.1f, 1},
      {"at the first key", {0.2f, 0.8f}, {1, 3}, {1, 3}, 0, 0.2f, 1},
      {"between", {0.2f, 0.8f}, {1, 3}, {1, 3}, 0, 0.5f, 2},
      {"at the last key", {0.2f, 0.8f}, {1, 3}, {1, 3}, 0, 0.8f, 3},
      {"after the last key", {0.2f, 0.8f}, {1, 3}, {1, 3}, 0, 1, 3},
      {"one key", {0.5f}, {7}, {7}, 0, 0.9f, 7},
      {"three keys, second span", {0, 0.5f, 1}, {0, 10, 20}, {0, 10, 20}, 0, 0.75f, 15},
      {"at an inner key", {0, 0.5f, 1}, {0, 10, 4}, {0, 10, 4}, 0, 0.5f, 10},
      {"random blend at r", {0, 1}, {0, 0}, {10, 20}, 0.25f, 0.5f, 3.75f},
      {"random blend at r = 0", {0, 1}, {0, 0}, {10, 20}, 0, 1, 0},
  };
  for (const CurveCase& c : cases) {
    PsCurve<float> curve;
    curve.keyCount = static_cast<uint8_t>(c.times.size());
    for (size_t k = 0; k < c.times.size(); ++k) {
      curve.times[k] = c.times[k];
      curve.a[k] = c.a[k];
      curve.b[k] = c.b[k];
      // The random flag is set only when some key's a and b differ, so the plain cases evaluate a
      // alone.
      if (c.a[k] != c.b[k]) curve.random = 1;
    }
    EXPECT_FLOAT_EQ(evaluateCurve(curve, c.t, c.random), c.expected) << c.what;
  }
}

TEST(ParticleCurves, ColourAndParametersFollowTheirCurves) {
  ParticleSystem emitter = newParticleSystem(9, 10);
  SimParticle particle;
  particle.colour = float4(0.5f, 1, 1, 1);
  particle.parameters[0] = 2;
  particle.parameters[1] = 2;
  particle.parameters[3] = 6;
  emitter.colourCurve.keyCount = 2;
  emitter.colourCurve.times[1] = 1;
  emitter.colourCurve.a[0] = emitter.colourCurve.b[0] = float4(1, 1, 1, 1);
  emitter.colourCurve.a[1] = emitter.colourCurve.b[1] = float4(0, 1, 1, 0);
  // Halfway between the keys the curve is (0.5, 1, 1, 0.5), multiplied component-wise by the
  // particle's (0.5, 1, 1, 1) to give (0.25, 1, 1, 0.5).
  EXPECT_EQ(particleColour(emitter, particle, 0.5f), float4(0.25f, 1, 1, 0.5f));
  emitter.parameterCurves[0].keyCount = 1;
  emitter.parameterCurves[0].a[0] = emitter.parameterCurves[0].b[0] = 3;
  emitter.parameterCurves[1] = emitter.parameterCurves[0];
  emitter.parameterCurves[1].additive = 1;
  const float4 parameters = particleParameters(emitter, particle, 0.5f);
  // Curve 0 multiplies 2 by 3 to give 6; curve 1 is additive, so 2 + 3 = 5; curves with no keys
  // leave the particle's own value, 0 and 6.
  EXPECT_EQ(parameters, float4(6, 5, 0, 6)) << "multiplied, added, no keys: the particle's own";
  emitter.colourCurve.keyCount = 0;
  // With no keys the colour curve returns the particle's colour unchanged.
  EXPECT_EQ(particleColour(emitter, particle, 0.5f), particle.colour);
}

}  // namespace
}  // namespace creator3d::test
