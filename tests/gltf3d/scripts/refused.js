// Models the loader refuses (documents lying about their data, bytes that are no readable glTF):
// each answers 0 and the process goes on; a sound model loads and animates afterwards. The test
// writes refused_<n>.glb for each.
const c = _creator;
const pos = new Float32Array(3);

async function main() {
  c.createEngine(["uberarchive"]);
  const scene = c.createScene();
  c.openScene(scene);
  for (let n = 0; n < REFUSED_COUNT; n++) {
    check(await loadGlb("refused_" + n + ".glb") === 0, "refused model " + n + " answers 0");
  }
  const root = await loadGlb("walk.glb");
  check(root > 0, "a sound model still loads");
  c.addEntityToScene(scene, root);
  test.frame3d(1000);
  c.setAnimation(root, true, 0, 1);
  test.frame3d(1040);
  c.getWorldPosition(c.getChild(root, 0), pos);
  check(Math.abs(c.getAnimationTime(root) - 0.04) < 1e-4 && Math.abs(pos[0] - 0.04) < 1e-4,
        "and animates: time " + c.getAnimationTime(root) + " x " + pos[0]);
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
