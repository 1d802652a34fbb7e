// Boxes of 10 cm, the smallest, in a touching lattice of 10 × 10 columns just above a static floor
// (its top at y = 0), dropped for a second of frames: the columns collapse into a pile, and no box
// goes through the floor. A prelude sets LATTICE_BOXES.
const c = _creator;
c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
const floor = c.createEntity();
c.addEntityToScene(scene, floor);
c.setPosition(floor, 0, -0.5, 0);
check(c.physicsCreateBox(floor, 20, 0.5, 20, 0, 0) !== 0, "the floor is made");
const boxes = [];
for (let i = 0; i < LATTICE_BOXES; ++i) {
  const column = i % 100, level = Math.floor(i / 100);
  const e = c.createEntity();
  c.addEntityToScene(scene, e);
  c.setPosition(e, (column % 10) * 0.1, 0.07 + 0.1 * level, Math.floor(column / 10) * 0.1);
  if (c.physicsCreateBox(e, 0.05, 0.05, 0.05, 2, 0) !== 0) boxes.push(e);
}
same(boxes.length, LATTICE_BOXES, "boxes made");
// 20 frames of 50 ms: 60 fixed steps.
let t = 1000;
for (let frame = 0; frame < 20; ++frame, t += 50) test.frame3d(t);
// A box wholly beneath the floor's top has gone through it (boxes at the bottom of a collapsing
// pile are pressed a few centimetres into it).
const p = new Float32Array(3);
let through = 0, lowest = Infinity;
for (const e of boxes) {
  c.getWorldPosition(e, p);
  if (p[1] < -0.05) ++through;
  lowest = Math.min(lowest, p[1]);
}
same(through, 0, "boxes through the floor (the lowest at " + lowest.toFixed(2) + " m)");
done();
