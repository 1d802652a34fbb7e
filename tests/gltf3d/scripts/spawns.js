// A game's spawner on Filament's OpenGL backend: COUNT enemies (a 21-node model, "enemy.glb")
// spawned one after another, by cloneEntity of a loaded one or, with LOADS, by createGlb; the KEEP
// newest stay alive and older ones are destroyed as new ones come; a frame is drawn every
// FRAME_EVERY spawns. Every spawn is made, and the engine then holds what it held when KEEP were
// alive; a new engine then tears the living ones down. Prints "MADE <made>" and
// "HELD <now> KEPT <with KEEP alive>".
const c = _creator;
let time = 1000;

function frame() {
  test.frame3d(time += 16);
}

function spawn(source) {
  return typeof LOADS !== "undefined" ? loadGlb("enemy.glb") : Promise.resolve(c.cloneEntity(source));
}

async function main() {
  c.createEngine(["uberarchive"]);
  check(test.headless3d(32, 32) === true, "headless swap chain");
  const scene = c.createScene();
  c.attachCameraToAR(scene, c.createEntity());
  c.openScene(scene);
  const source = await loadGlb("enemy.glb");
  check(source > 0, "the first enemy loads");
  c.addEntityToScene(scene, source);
  frame();
  const alive = [];
  let made = 0;
  let kept = null;
  for (let i = 1; i <= COUNT; i++) {
    const root = await spawn(source);
    if (root > 0) {
      made++;
      c.addEntityToScene(scene, root);
      alive.push(root);
    }
    if (alive.length > KEEP) c.destroyEntity(alive.shift());
    if (i === KEEP) kept = test.engineHeld3d();
    if (i % FRAME_EVERY === 0) frame();
  }
  for (let i = 0; i < 3; i++) frame();
  const held = test.engineHeld3d();
  console.log("MADE " + made);
  console.log("HELD " + JSON.stringify(held) + " KEPT " + JSON.stringify(kept));
  same(made, COUNT, "every spawn made");
  for (const what of ["entities", "smallHandles", "mediumHandles", "largeHandles", "frameBytes"]) {
    same(held[what], kept[what], what + " held with " + KEEP + " alive");
  }
  // A new engine tears down the living enemies, each once.
  c.createEngine(["uberarchive"]);
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
