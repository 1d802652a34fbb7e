// Only entities a script made can be named: the ids the engine and the layer make for their own
// use (skyboxes, lights' helpers, the final pass, ...) answer like ids that name nothing, and
// calls on them change nothing, so the frames draw on as before. Drawn by Filament's OpenGL
// backend with a shadow-casting sun.
const c = _creator;
const kSide = 32;
c.createEngine([]);
const scene = c.createScene();
const camera = c.createEntity();
c.attachCameraToAR(scene, camera);
c.openScene(scene);
check(test.headless3d(kSide, kSide) === true, "headless swap chain");
c.setCameraProjection(scene, 90, 0.1, 100);
c.setSkybox(scene, 0x336699);
const sun = c.createEntity();
c.addEntityToScene(scene, sun);
c.createSunLight(sun, 0, -1, -1, 100000, 0xFFFFFF, 2);
const material = c.createMaterial(_creatorUtils.fetchLocal("test_lit.filamat"));
c.setUniformRgb(material, "baseColor", 0xCC8040);
const quad = c.createEntity();
c.addEntityToScene(scene, quad);
c.setMesh(quad, material, new Float32Array([-1, -1, -2, 1, -1, -2, -1, 1, -2, 1, 1, -2]),
  new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), new Uint16Array([0, 1, 2, 2, 1, 3]),
  new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), 0);
const mine = [camera, sun, quad];

let time = 16;
function frame() {
  const pixels = test.readPixels3d(time += 16);
  check(pixels instanceof Uint8Array && pixels.length === kSide * kSide * 4, "a read-back");
  return pixels ? Array.from(pixels) : [];
}
frame();
const before = frame();
const centre = ((kSide / 2) * kSide + kSide / 2) * 4;
check(before.length && Math.abs(before[centre] - 0x33) > 20, "the lit quad shows: " + before.slice(centre, centre + 3));

const untouched = new Float32Array(16);
for (let id = 1; id <= 256; id++) {
  if (mine.includes(id)) continue;
  const m = new Float32Array(16).fill(7);
  c.getMatrix(id, m);
  c.getWorldMatrix(id, m);
  c.getWorldPosition(id, m);
  if (m.some(v => v !== 7)) check(false, "entity " + id + " is read: " + Array.from(m).slice(0, 4));
  if (c.getParent(id) !== 0 || c.getChildCount(id) !== 0 || c.getChildren(id).length !== 0 || c.getName(id) !== "" ||
      c.hasMesh(id) || c.isVisible(id) || c.getMaterial(id, 0) !== 0 || c.cloneEntity(id) !== 0) {
    check(false, "entity " + id + " answers like an entity of the script");
  }
  const visited = [];
  c.traverse(id, e => visited.push(e));
  if (visited.length) check(false, "entity " + id + " has descendants to visit: " + visited);
  // Nothing of these may change anything.
  c.setPosition(id, 5, 5, 5);
  c.setMatrix(id, untouched);
  c.setVisible(id, false);
  c.setName(id, "taken");
  c.setParent(id, quad, false);
  c.setParent(quad, id, false);
  c.setMaterial(id, material, 0);
  c.setCastShadows(id, false);
  c.createSunLight(id, 1, 0, 0, 100000, 0xFF0000, 1);
  c.addEntityToScene(scene, id);
  c.removeEntityFromScene(scene, id);
  c.attachCameraToAR(scene, id);
  c.destroyEntity(id);
}
check(c.getParent(quad) === 0, "the script's quad keeps no parent");
const after = frame();
check(after.length === before.length && after.every((v, i) => Math.abs(v - before[i]) <= 1),
  "the frame draws as before");
const m = new Float32Array(16).fill(7);
c.getMatrix(quad, m);
near(m, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1], "the script's own entities answer");
finish();
