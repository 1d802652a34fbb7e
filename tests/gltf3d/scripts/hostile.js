// Loads every model FILES names, one after another, each printing "LOADING <n>" before and
// "LOADED <n> <root>" after; a loaded model is put in the scene, its animations listed (which
// makes its animator) and drawn for a frame, and with
// CLONE_EACH cloned between "CLONING <n>" and "CLONED <n> <clone>". A new engine every
// RENEW_EVERY models lets the ones before go; with HEADLESS it draws into a swap chain of its own.
// The test reads what was printed.
const c = _creator;
const cloneEach = typeof CLONE_EACH !== "undefined" && CLONE_EACH;
const headless = typeof HEADLESS !== "undefined" && HEADLESS;

async function main() {
  let scene = 0;
  let time = 1000;
  for (let n = 0; n < FILES.length; n++) {
    if (n % RENEW_EVERY === 0) {
      c.createEngine(["uberarchive"]);
      if (headless) test.headless3d(64, 64);
      scene = c.createScene();
      c.openScene(scene);
    }
    console.log("LOADING " + n);
    const root = await loadGlb(FILES[n]);
    console.log("LOADED " + n + " " + root);
    if (root > 0) {
      c.addEntityToScene(scene, root);
      check(Array.isArray(c.getGlbAnimations(root)), "a list of animations");
      time += 40;
      test.frame3d(time);
      if (cloneEach) {
        console.log("CLONING " + n);
        console.log("CLONED " + n + " " + c.cloneEntity(root));
        time += 40;
        test.frame3d(time);
      }
    }
  }
  console.log("ALL LOADED");
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
