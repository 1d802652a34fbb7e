// 20,000 boxes of 1 m in a cube of 28 a side, 3 m apart, at capacity 65,536, each driven by its
// velocity onto the cube's centre, where all arrive together, and on through it; frames of 50 ms.
// A prelude sets DRIVEN_MOTION (1 kinematic, 2 dynamic), DRIVEN_SENSORS, DRIVEN_ARRIVAL (seconds
// until they arrive) and DRIVEN_FRAMES.
const c = _creator;
c.createEngine([]);
c.physicsConfigure(0, 0, 0, 65536);
const scene = c.createScene();
c.openScene(scene);
const shape = c.physicsBuildBox(0.5, 0.5, 0.5);
const side = 28, count = 20000;
let made = 0;
for (let i = 0; i < count; ++i) {
  const x = 3 * (i % side - side / 2), y = 3 * (Math.floor(i / side) % side - side / 2);
  const z = 3 * (Math.floor(i / (side * side)) - side / 2);
  const e = c.createEntity();
  c.addEntityToScene(scene, e);
  c.setPosition(e, x, y, z);
  const body = c.physicsCreateBody(e, shape, DRIVEN_MOTION, 1, DRIVEN_SENSORS, false);
  if (body === 0) continue;
  ++made;
  c.physicsSetLinearVelocity(body, -x / DRIVEN_ARRIVAL, -y / DRIVEN_ARRIVAL, -z / DRIVEN_ARRIVAL);
}
same(made, count, "bodies made");
let t = 1000, slowest = 0;
for (let frame = 0; frame < DRIVEN_FRAMES; ++frame, t += 50) {
  const start = Date.now();
  test.frame3d(t);
  slowest = Math.max(slowest, Date.now() - start);
}
console.log("slowest frame: " + slowest + " ms");
done();
