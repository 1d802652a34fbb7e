// Numbers that are not finite (NaN, the infinities, a value beyond the float range) are refused
// by every 3D setter as other wrong arguments are: the call does nothing, and what was set
// before stays.
const c = _creator;
c.createEngine(null);
const scene = c.createScene();
c.openScene(scene);
const BAD = [NaN, Infinity, -Infinity, 1e39];

const e = c.createEntity();
c.addEntityToScene(scene, e);
const body = c.physicsCreateBox(c.createEntity(), 0.5, 0.5, 0.5, 1, 0);
const character = c.characterCreate(c.createEntity(), c.physicsBuildCapsule(0.5, 0.3), 45);
check(body !== 0 && character !== 0, "a body and a character to set");
function matrix() { const m = new Float32Array(16); c.getMatrix(e, m); return Array.from(m); }
function velocity() { const v = new Float32Array(3); c.physicsGetLinearVelocity(body, v); return Array.from(v); }
function characterVelocity() { const v = new Float32Array(3); c.characterGetVelocity(character, v); return Array.from(v); }

// [setter, places that take numbers, call with the values, what reads the state back]: each
// setter is first given finite values, then each bad value in each place, after which the state
// reads as before.
const setters = [
  ["setPosition", 3, v => c.setPosition(e, v[0], v[1], v[2]), matrix],
  ["setScale", 3, v => c.setScale(e, v[0], v[1], v[2]), matrix],
  ["setQuaternion", 4, v => c.setQuaternion(e, v[0], v[1], v[2], v[3]), matrix],
  ["setEulerAngles", 3, v => c.setEulerAngles(e, v[0], v[1], v[2], 0), matrix],
  ["setMatrix", 16, v => c.setMatrix(e, new Float32Array(v)), matrix],
  ["setCameraProjection", 3, v => c.setCameraProjection(scene, 40 + v[0], 0.1 + v[1], 100 + v[2]),
   () => c.getCameraFov(scene, 0)],
  ["physicsSetLinearVelocity", 3, v => c.physicsSetLinearVelocity(body, v[0], v[1], v[2]), velocity],
  ["physicsApplyImpulse", 3, v => c.physicsApplyImpulse(body, v[0], v[1], v[2]), velocity],
  ["characterSetVelocity", 3, v => c.characterSetVelocity(character, v[0], v[1], v[2]), characterVelocity],
];
const FINITE = [1, 2, 3, 1, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1];
for (const [name, places, set, read] of setters) {
  set(FINITE.slice());
  const before = JSON.stringify(read());
  for (const bad of BAD) {
    for (let place = 0; place < places; ++place) {
      const values = FINITE.slice();
      values[place] = bad;
      set(values);
      const after = JSON.stringify(read());
      check(after === before, name + " with " + bad + " in place " + place + ": got " + after + ", expected " + before);
    }
  }
}
finish();
