// Callback slots and warm-up through _creator.
const c = _creator;
check(c.backend === "opengl", "backend");
check(c.physicsHasSupport() === true, "physicsHasSupport");
const size = c.getDisplaySize();
check(Array.isArray(size) && size.length === 2 && size.every(v => typeof v === "number"), "getDisplaySize");

// Without an engine everything answers neutrally.
check(c.createEntity() === 0 && c.createScene() === 0 && c.getChildren(1).length === 0, "no engine: zeros");
c.openScene(0);
c.closeScene();

c.createEngine(["uberarchive", "capture", 7]);
const scene = c.createScene();
const root = c.createEntity(), a = c.createEntity(), b = c.createEntity(), b1 = c.createEntity();
c.setParent(a, root, false);
c.setParent(b, root, false);
c.setParent(b1, b, false);

// traverse walks a snapshot: entities destroyed meanwhile are skipped, new ones not visited.
const seen = [];
c.traverse(root, e => {
  seen.push(e);
  if (e === b) {
    c.destroyEntity(b1);
    c.setParent(c.createEntity(), root, false);
  }
});
check(JSON.stringify(seen) === JSON.stringify([b, a]), "snapshot walk skips the destroyed: " + JSON.stringify(seen));
c.traverse(root, "not a function");

// warmRender: done() with no arguments, soon on a real scene; ids not whole do nothing.
const started = Date.now();
let doneArgs = null;
c.warmRender(1.5, () => { doneArgs = "wrong"; });
c.warmRender(scene, function () {
  doneArgs = arguments.length;
  const took = Date.now() - started;
  check(doneArgs === 0, "done gets no arguments");
  check(took < 3000, "warm-up answers within 3 s: " + took + " ms");
  setTimeout(() => {
    check(doneArgs === 0, "an id that is not whole never answers");
    finish();
  }, 300);
});
