// Bodies, shapes, contact events and ray casts through _creator, frames through test.frame3d.
const c = _creator;

// Before the engine: zeros everywhere, and nothing changes.
check(c.physicsBuildBox(1, 1, 1) === 0 && c.physicsBuildSphere(1) === 0, "no engine: shapes 0");
check(c.physicsCreateBox(1, 1, 1, 1, 2, 0) === 0, "no engine: bodies 0");
check(c.characterCreate(1, 1, 0) === 0 && c.characterGetGroundState(1) === 3, "no engine: characters");
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, null) === 0, "no engine: ray 0");
const events = [];
c.setOnPhysicsEvent((a, b, kind) => events.push([a, b, kind]));

c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
let t = 1000;
function frames(n) {
  for (let i = 0; i < n; i++) { test.frame3d(t); t += 16; }
}

// Arguments: shapes refused, non-whole motion types and ids, non-finite numbers.
check(c.physicsBuildBox(0.01, 0.01, 0.01) === 0, "tiny box refused");
check(c.physicsBuildSphere(0.001) > 0, "tiny sphere accepted");
check(c.physicsBuildBox(1, NaN, 1) === 0 && c.physicsBuildCapsule(1, Infinity) === 0, "non-finite sizes");
check(c.physicsBuildCylinder(1) === 0, "a missing size");
const e = c.createEntity();
check(c.physicsCreateBox(e, 1, 1, 1, 1.5, 0) === 0, "fractional motion type");
check(c.physicsCreateBox(e, 1, 1, 1, 3, 0) === 0, "motion type 3");
check(c.physicsCreateBox(e, 1, 1, 1, "2", 0) === 0, "motion type as text");
check(c.physicsCreateBody(-1, c.physicsBuildSphere(1), 2, 0, false, false) === 0, "negative entity");

// A box falls on a floor: touch event with the box first, pose written into the entity.
const floor = c.createEntity();
c.addEntityToScene(scene, floor);
c.setPosition(floor, 0, -0.5, 0);
const floorBody = c.physicsCreateBox(floor, 10, 0.5, 10, 0, 0);
const box = c.createEntity();
c.addEntityToScene(scene, box);
c.setPosition(box, 0, 3, 0);
c.setScale(box, 2, 2, 2);
const shape = c.physicsBuildBox(0.5, 0.5, 0.5);
const boxBody = c.physicsCreateBody(box, shape, 2, 0, false, false);
check(floorBody > 0 && boxBody > floorBody, "body ids: " + floorBody + ", " + boxBody);
frames(120);
check(JSON.stringify(events) === JSON.stringify([[box, floor, 0]]), "touch event: " + JSON.stringify(events));
const p = new Float32Array(3);
c.getWorldPosition(box, p);
near(p, [0, 0.5, 0], "box at rest", 0.03);
const m = new Float32Array(16);
c.getWorldMatrix(box, m);
check(Math.abs(Math.hypot(m[0], m[1], m[2]) - 2) < 1e-4, "the entity keeps its scale");

// Velocity in and out; a short array does nothing.
c.physicsSetLinearVelocity(boxBody, 0, 8, 0);
const v = new Float32Array([9, 9, 9, 9]);
c.physicsGetLinearVelocity(boxBody, v);
near(v, [0, 8, 0, 9], "velocity read in place");
const short = new Float32Array([7, 7]);
c.physicsGetLinearVelocity(boxBody, short);
near(short, [7, 7], "short array untouched");
c.physicsSetLinearVelocity(boxBody, NaN, 0, 0);
c.physicsGetLinearVelocity(boxBody, v);
near(v.subarray(0, 3), [0, 8, 0], "NaN velocity ignored");
frames(20);
check(events.length === 2 && events[1][2] === 1 && events[1][0] === box, "parting event: " + JSON.stringify(events));

// Ray casts: argument order with out last, null and undefined, arrays with an offset, misses.
c.physicsSetBodyPosition(boxBody, 5, 0.5, 0);
c.physicsSetLinearVelocity(boxBody, 0, 0, 0);
frames(2);
const backing = new Float32Array(9).fill(-1);
const out = new Float32Array(backing.buffer, 8, 7);
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, out) === floor, "ray hits the floor");
near(out, [0, 0, 0, 0, 1, 0, 0.5], "hit values", 1e-3);
check(backing[0] === -1 && backing[1] === -1, "bytes before the offset untouched");
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, undefined) === floor, "undefined out");
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10) === floor, "missing out");
const kept = new Float32Array([1, 2, 3, 4, 5, 6, 7]);
check(c.physicsRaycast(0, 5, 0, 0, 1, 0, 10, kept) === 0, "miss answers 0");
near(kept, [1, 2, 3, 4, 5, 6, 7], "miss leaves the array");
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, new Float32Array(6)) === 0, "short output does nothing");
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, {}) === 0, "not an array does nothing");
check(c.physicsRaycast(0, 5, 0, 0, NaN, 0, 10, null) === 0, "NaN ray");
c.physicsSetPickable(floorBody, false);
check(c.physicsRaycast(0, 5, 0, 0, -1, 0, 10, null) === 0, "unpickable floor");
c.physicsSetPickable(floorBody, true);

// Destroying an entity inside the event callback: nothing names it afterwards.
const ball = c.createEntity();
c.setPosition(ball, -5, 0.45, 0);
c.physicsCreateSphere(ball, 0.5, 2, 0);
const seen = [];
c.setOnPhysicsEvent((a, b, kind) => { seen.push([a, b, kind]); c.destroyEntity(ball); });
frames(10);
check(seen.length === 1 && seen[0][0] === ball, "one event for the destroyed ball: " + JSON.stringify(seen));
check(c.physicsRaycast(-5, 5, 0, 0, -1, 0, 10, null) === floor, "the ball's body is gone");

// Removing bodies, shapes, configuration and interpolation switches answer nothing.
check(c.physicsRemoveBody(boxBody) === undefined, "remove");
c.physicsDestroyShape(shape);
check(c.physicsCreateBody(box, shape, 2, 0, false, false) === 0, "destroyed shape");
c.setInterpolation(false);
c.physicsConfigure(0, -9.81, 0, 0);
c.physicsConfigure(0, -9.81, 0, -1);
c.setOnPhysicsEvent(null);
finish();
