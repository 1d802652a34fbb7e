// Characters through _creator: landing with the script's own gravity, ground states, velocities.
const c = _creator;
c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
let t = 1000;

const floor = c.createEntity();
c.setPosition(floor, 0, -0.5, 0);
c.physicsCreateBox(floor, 20, 0.5, 20, 0, 0);
const hero = c.createEntity();
c.setPosition(hero, 0, 3, 0);
const capsule = c.physicsBuildCapsule(0.5, 0.3);
const id = c.characterCreate(hero, capsule, 0);
check(id > 0, "character id");
check(c.characterCreate(hero, 12345, 0) === 0, "unknown shape");
check(c.characterCreate(hero, capsule, NaN) === 0, "NaN slope");
check(c.characterGetGroundState(id) === 3, "starts in the air");
check(c.characterGetGroundState(9999) === 3 && c.characterGetGroundState(-1) === 3, "unknown ids in the air");

let vy = 0;
for (let i = 0; i < 120; i++) {
  vy = c.characterGetGroundState(id) === 0 ? 0 : vy - 9.81 / 60;
  c.characterSetVelocity(id, 1, vy, 0);
  test.frame3d(t);
  t += 16;
}
check(c.characterGetGroundState(id) === 0, "lands on the floor");
const p = new Float32Array(3);
c.getWorldPosition(hero, p);
check(Math.abs(p[1] - 0.8) < 0.05 && p[0] > 1, "walks on the floor: " + Array.from(p));
const v = new Float32Array(3);
c.characterGetVelocity(id, v);
near(v, [1, 0, 0], "velocity as set");
check(c.physicsRaycast(p[0], 5, 0, 0, -1, 0, 10, null) === floor, "rays pass through characters");

c.characterSetPosition(id, 2, 2, 2);
c.getWorldPosition(hero, p);
check(p[1] < 1, "placement waits for the next update");
c.characterSetVelocity(id, 0, 0, 0);
test.frame3d(t);
c.getWorldPosition(hero, p);
near(p, [2, 2, 2], "placed");
c.characterDestroy(id);
check(c.characterGetGroundState(id) === 3, "destroyed");
finish();
