// A pool of 600 projectiles parked on one spot, half static and half kinematic: bodies that never
// pair with them are still made there, and a body that would pair with all of them is refused
// there; elsewhere a box falls onto a floor as ever.
const c = _creator;
c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
const shape = c.physicsBuildBox(0.25, 0.25, 0.25);
function bodyAt(x, y, z, motion, sensor, queryOnly) {
  const e = c.createEntity();
  c.addEntityToScene(scene, e);
  c.setPosition(e, x, y, z);
  return c.physicsCreateBody(e, shape, motion, 0, sensor, queryOnly);
}
const park = [0, -50, 0];
let parked = 0;
for (let i = 0; i < 600; ++i) parked += bodyAt(park[0], park[1], park[2], i % 2, false, false) !== 0 ? 1 : 0;
same(parked, 600, "parked projectiles");
const next = bodyAt(park[0], park[1], park[2], 1, false, false);
check(next !== 0, "the next kinematic projectile is made on the spot");
check(bodyAt(park[0], park[1], park[2], 0, false, false) !== 0, "a static one too");
check(bodyAt(park[0], park[1], park[2], 0, false, true) !== 0, "and a query-only one");
same(bodyAt(park[0], park[1], park[2], 2, false, false), 0, "a dynamic body on the spot, which would pair with all");
// Taken out of the pool and back.
c.physicsSetBodyPosition(next, 5, -50, 0);
c.physicsSetBodyPosition(next, park[0], park[1], park[2]);
const floor = c.createEntity();
c.addEntityToScene(scene, floor);
c.setPosition(floor, 0, -0.5, 0);
c.physicsCreateBox(floor, 10, 0.5, 10, 0, 0);
const box = c.createEntity();
c.addEntityToScene(scene, box);
c.setPosition(box, 0, 2, 0);
check(c.physicsCreateBox(box, 0.5, 0.5, 0.5, 2, 0) !== 0, "a box away from the pool is made");
let t = 1000;
for (let frame = 0; frame < 60; ++frame, t += 50) test.frame3d(t);
const p = new Float32Array(3);
c.getWorldPosition(box, p);
near(p, [0, 0.5, 0], "the box rests on the floor", 0.05);
done();
