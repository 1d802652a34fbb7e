// Clones play with their own animators; destroyed roots leave nothing behind, also when a
// completion destroys them while the frame walks the records.
const c = _creator;
const pos = new Float32Array(3);
let now = 1000;
function frame(ms) {
  now += ms;
  test.frame3d(now);
}
function xOf(root) {
  c.getWorldPosition(c.getChild(root, 0), pos);
  return pos[0];
}
function nearly(a, b) {
  return Math.abs(a - b) < 1e-4;
}

async function main() {
  c.createEngine(["uberarchive"]);
  const scene = c.createScene();
  c.openScene(scene);
  const root = await loadGlb("walk.glb");
  c.addEntityToScene(scene, root);
  frame(0);

  // A clone is a new instance with its own animator, in the scene drawing its source.
  c.setPosition(root, 0, 5, 0);
  const clone = c.cloneEntity(root);
  check(clone > 0 && clone !== root, "a clone of a root");
  c.getWorldPosition(clone, pos);
  check(nearly(pos[1], 5), "the clone takes the source's local matrix");
  check(c.getGlbAnimations(clone).length === 2, "the clone has the asset's animations");
  c.setAnimation(clone, true, 0, 1);
  frame(50);
  frame(50);
  check(nearly(xOf(clone), 0.1) && nearly(xOf(root), 0), "only the clone moves: " + xOf(clone) + " " + xOf(root));
  c.setAnimation(root, true, 0, 2);
  frame(50);
  check(nearly(xOf(clone), 0.15) && nearly(xOf(root), 0.1), "each at its own time");
  const plain = c.cloneEntity(c.getChild(root, 0));
  check(plain > 0 && c.getGlbAnimations(plain).length === 0, "a node clones as a plain entity");
  c.destroyEntity(plain);

  // A destroyed root: no instance, no list, no record, no time.
  c.destroyEntity(clone);
  check(c.getGlbAnimations(clone).length === 0 && c.getAnimationTime(clone) === 0, "the destroyed clone is gone");
  c.setAnimation(clone, true, 0, 1);
  check(c.cloneEntity(clone) === 0, "a destroyed root does not clone");
  frame(50);
  check(nearly(xOf(root), 0.2), "the source plays on: " + xOf(root));

  // A completion destroying its own root and another finishing root, and starting a third.
  const a = await loadGlb("walk.glb"), b = await loadGlb("walk.glb"), d = await loadGlb("walk.glb");
  for (const r of [a, b, d]) {
    c.addEntityToScene(scene, r);
    c.setAnimation(r, true, 1, 1);
    c.setAnimationTime(r, 1, 0.48);
  }
  frame(50);  // time-set frames
  const completed = [];
  c.setOnAnimationComplete(entity => {
    completed.push(entity);
    for (const r of [a, b, d]) c.destroyEntity(r);
    c.setAnimation(root, true, 1, 1);
    return true;
  });
  frame(50);  // all three finish in this frame; the first completion destroys all three
  check(completed.length === 1, "destroyed roots are not completed: " + completed.length);
  frame(50);
  c.setOnAnimationComplete(null);
  for (let i = 0; i < 5; ++i) frame(50);
  check(c.getAnimationTime(root) > 0, "the started animation plays");
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
