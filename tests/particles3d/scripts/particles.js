// Emitters through _creator, read back with test.particleState, on frames of the runner.
const c = _creator;
c.createEngine(null);
check(test.headless3d(32, 32) === true, "headless swap chain");
const scene = c.createScene();
c.attachCameraToAR(scene, c.createEntity());
c.openScene(scene);
const material = c.createMaterial(_creatorUtils.fetchLocal("test_particle_quads.filamat"));
check(typeof material === "number", "a material instance");

const e = c.createEntity();
c.addEntityToScene(scene, e);
check(test.particleState(e) === null, "no emitter yet: null");
c.createParticleSystem(e, material, 100);
let s = test.particleState(e);
check(s !== null && s.count === 0 && s.maxParticles === 100 && s.capacity === 1000 && s.renderMode === 0 &&
      s.indexCount === 0 && s.shown === false && s.visible === true && s.worldSpace === false,
      "a new emitter: " + JSON.stringify(s));
check(Array.isArray(s.positions) && s.positions.length === 0 && s.velocities.length === 0 && s.ages.length === 0,
      "no particles yet");
c.createParticleSystem(e, material, 5);
check(test.particleState(e).maxParticles === 100, "a second emitter on the entity keeps the first");

// Records as a Float32Array, an ArrayBuffer and a view at an offset; messages in order with the
// script's own lines.
console.log("config begins");
c.setParticleSystemConfig(e, new Float32Array([3, 1, 0, 3, 1, -1]));
c.setParticleSystemConfig(e, new Float32Array([15, 1, 1, 4, 6, 1, 0, 2, 0, 0, 0]).buffer);
const padded = new Float32Array([99, 99, 2, 2, 10, 10, 99]);
c.setParticleSystemConfig(e, padded.subarray(2, 6));
c.setParticleSystemConfig(e, new Float32Array(0));
c.setParticleSystemConfig(e, new ArrayBuffer(3));
c.setParticleSystemConfig(e, [3, 1, 50]);
c.setParticleSystemConfig(e, new Float32Array([2, 2, 1]));
console.log("config ends");

c.spawnParticles(e, 3);
check(test.frame3d(1000) === true, "a frame");
s = test.particleState(e);
check(s.count === 3 && s.renderMode === 1 && s.capacity === 100 && s.indexCount === 18 && s.shown === true,
      "three billboards after the first frame: " + JSON.stringify(s));
check(s.positions.length === 9 && s.velocities.length === 9 && s.ages.length === 3, "3 numbers per particle");
near(s.velocities, [0, 2, 0, 0, 2, 0, 0, 2, 0], "fixed direction at its length");
check(s.ages.every(a => a === 0), "the first frame's dt is 0");
test.frame3d(1040);
s = test.particleState(e);
near(s.positions, [0, 0.08, 0, 0, 0.08, 0, 0, 0.08, 0], "moved by velocity x 0.04 s");
near(s.ages, [0.04, 0.04, 0.04], "aged 0.04 s");

// Hidden: frozen; shown: continues.
c.setVisible(e, false);
test.frame3d(1080);
check(test.particleState(e).visible === false, "hidden");
near(test.particleState(e).ages, [0.04, 0.04, 0.04], "a hidden emitter does not move");
c.setVisible(e, true);
test.frame3d(1120);
near(test.particleState(e).ages, [0.08, 0.08, 0.08], "it continues once shown");

// Bursts beyond the capacity stop at it.
c.spawnParticles(e, Infinity);
c.spawnParticles(e, NaN);
test.frame3d(1160);
check(test.particleState(e).count === 100, "an infinite burst fills the capacity");

// A new render mode empties the emitter and rebuilds its geometry; lifetimes end particles, and an
// emitter with nothing to draw goes dark.
c.setParticleSystemConfig(e, new Float32Array([15, 1, 0, 2, 2, 0.05, 0.05]));
check(test.particleState(e).count === 0, "a new render mode empties the particles");
c.spawnParticles(e, 2);
test.frame3d(1200);
s = test.particleState(e);
check(s.count === 2 && s.renderMode === 0 && s.capacity === 100 && s.indexCount === 2 && s.shown === true,
      "two points: " + JSON.stringify(s));
test.frame3d(1240);
s = test.particleState(e);
check(s.count === 0 && s.indexCount === 0 && s.shown === false, "dead after 0.05 s: " + JSON.stringify(s));

// Bad arguments do nothing and never throw.
for (const bad of [NaN, -1, 1.5, "x", undefined]) {
  c.createParticleSystem(bad, material, 10);
  c.spawnParticles(bad, 1);
  c.setParticleSystemConfig(bad, new Float32Array([3, 1, 1]));
  check(test.particleState(bad) === null, "read-out of " + String(bad));
}
const other = c.createEntity();
c.createParticleSystem(other, 1e9, 10);
check(test.particleState(other) === null, "a material instance that names nothing makes no emitter");

// Destroying the entity destroys its emitter.
c.destroyEntity(e);
check(test.particleState(e) === null, "destroyed with its entity");
test.frame3d(1280);
finish();
