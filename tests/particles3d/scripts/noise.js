// The script's noise generators through _creator, and the particle read-out without emitters.
const c = _creator;
c.createEngine(null);

const first = c.createNoise(), second = c.createNoise();
check(first === 0 && second === 1, "noise ids count from 0: " + first + ", " + second);
check(c.getNoise2D(first, 0, 0) === 0, "getNoise2D at the origin is 0");
check(c.getNoise3D(first, 0, 0, 0) === 0, "getNoise3D at the origin is 0");

// About -1..1 everywhere, and not constant.
function samples(noise) {
  const out = [];
  for (let i = 0; i < 400; ++i) out.push(c.getNoise3D(noise, i * 13.7, i * 3.1 - 200, i * 7.9 + 50));
  return out;
}
const plain = samples(first);
check(plain.every(v => typeof v === "number" && v >= -1 && v <= 1), "3D samples within -1..1");
check(Math.max(...plain) - Math.min(...plain) > 0.5, "3D samples vary");
const flat = [];
for (let i = 0; i < 400; ++i) flat.push(c.getNoise2D(first, i * 11.3, i * -5.7));
check(flat.every(v => v >= -1 && v <= 1) && Math.max(...flat) - Math.min(...flat) > 0.5, "2D samples within -1..1 and vary");

// Settings change the samples of their own generator only.
c.setNoiseOctaves(second, 4);
c.setNoiseFractalLunacrity(second, 2.5);
c.setNoiseFractalGain(second, 0.6);
const fractal = samples(second);
check(fractal.some((v, i) => v !== plain[i]), "octaves change the samples");
check(fractal.every(v => v >= -1.0001 && v <= 1.0001), "FBm stays about -1..1");
check(samples(first).every((v, i) => v === plain[i]), "the first generator is unchanged");
c.setNoiseFrequency(first, 0.05);
check(samples(first).some((v, i) => v !== plain[i]), "frequency changes the samples");
c.setNoiseOctaves(second, 1);
c.setNoiseFrequency(second, 0.05);
check(samples(second).every((v, i) => v === samples(first)[i]), "one octave at the same frequency is plain noise");

// Ids that name nothing, bad numbers and points off the lattice answer 0 and never throw.
for (const bad of [2, 99, -1, 1.5, NaN, "0", undefined]) {
  check(c.getNoise2D(bad, 10, 20) === 0, "getNoise2D of id " + String(bad));
  check(c.getNoise3D(bad, 10, 20, 30) === 0, "getNoise3D of id " + String(bad));
  c.setNoiseFrequency(bad, 2);
  c.setNoiseOctaves(bad, 3);
  c.setNoiseFractalLunacrity(bad, 2);
  c.setNoiseFractalGain(bad, 0.1);
}
check(c.getNoise3D(first, NaN, 1, 2) === 0 && c.getNoise2D(first, 1, Infinity) === 0, "NaN and infinite points give 0");
check(c.getNoise3D(first, 1e300, 0, 0) === 0, "points beyond the lattice give 0");
c.setNoiseFrequency(first, NaN);
c.setNoiseOctaves(first, 1e12);
check(c.getNoise3D(first, 5, 6, 7) >= -1, "refused settings keep a working generator");

// Without an emitter the read-out is null, and emitter calls do nothing.
const entity = c.createEntity();
const scene = c.createScene();
c.addEntityToScene(scene, entity);
check(test.particleState(entity) === null, "no emitter: null");
c.createParticleSystem(entity, 0, 10);  // no material instance 0 yet
check(test.particleState(entity) === null, "no material instance: no emitter");
c.spawnParticles(entity, 5);
c.setParticleSystemConfig(entity, new Float32Array([3, 1, 20]));
c.setParticleSystemConfig(entity, "3,1,20");
check(test.particleState(12345) === null && test.particleState(-1) === null && test.particleState("x") === null,
      "read-out of bad ids is null");
finish();
