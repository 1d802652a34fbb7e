// A new engine tears the old one down with material instances the script listed through
// getMaterial on a model and on its clone: those belong to the model's asset, which destroys
// them; the new engine starts with empty tables and loads and lists again.
const c = _creator;

async function loadAndList() {
  const scene = c.createScene();
  c.openScene(scene);
  const root = await loadGlb("walk.glb");
  c.addEntityToScene(scene, root);
  const clone = c.cloneEntity(root);
  const listed = [c.getMaterial(c.getChild(root, 0), 0), c.getMaterial(c.getChild(root, 0), 0),
                  c.getMaterial(c.getChild(clone, 0), 0)];
  test.frame3d(1000);
  return listed;
}

async function main() {
  c.createEngine(["uberarchive"]);
  check((await loadAndList()).join() === "0,1,2", "each getMaterial call lists the instance again");
  c.createEngine(["uberarchive"]);
  check((await loadAndList()).join() === "0,1,2", "the new engine's table starts empty");
  c.createEngine(["uberarchive"]);
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
