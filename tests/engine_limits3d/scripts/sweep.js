// One creating method of _creator called COUNT times (CASE names it) on Filament's OpenGL
// backend, then frames drawn; where the engine frees what it made, all of it destroyed, frames
// drawn and as many made again. Prints "MADE <made> REFUSED <refused>" and, after the
// destruction, "AGAIN <made>". A model named MODEL is loaded first and stays beside.
const c = _creator;
const positions = new Float32Array([0, 0, -2, 1, 0, -2, 0, 1, -2]);
const normals = new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1]);
const indices = new Uint16Array([0, 1, 2]);
const uvs = new Float32Array([0, 0, 1, 0, 0, 1]);
let time = 1000;
let scene = 0;
let material = 0;
const packages = {unlit: _creatorUtils.fetchLocal("test_unlit.filamat"),
                  quads: _creatorUtils.fetchLocal("test_particle_quads.filamat")};

// Updates (particles, animations) with their frames, and a frame drawn for sure after them: the
// engine may skip a frame while the last is still being drawn (on a busy machine, for a while).
function frames() {
  for (let i = 0; i < 3; i++) test.frame3d(time += 40);
  let drawn = false;
  for (let tries = 0; tries < 10 && !drawn; tries++) drawn = test.renderFrame3d(time += 40) === true;
  check(drawn, "a frame drawn");
}

function loadGlb(name) {
  return new Promise(resolve => c.createGlb(_creatorUtils.fetchLocal(name), resolve, null));
}

// Each maker answers what it made (a truthy handle) or a falsy value when refused.
function entityIn() {
  const e = c.createEntity();
  if (e !== 0) c.addEntityToScene(scene, e);
  return e;
}
const makers = {
  createEntity: () => c.createEntity(),
  none: () => 0,
  // One package: each call makes an instance of the material made at the first.
  createMaterial: () => c.createMaterial(packages.unlit),
  createScene: () => c.createScene(),
  setMesh: () => {
    const e = entityIn();
    c.setMesh(e, material, positions, normals, indices, uvs, 0);
    if (c.hasMesh(e)) return e;
    c.destroyEntity(e);
    return 0;
  },
  // One entity's mesh made again each call: the meshes before are destroyed as it goes.
  setMeshOnOne: () => {
    if (!makers.one) makers.one = entityIn();
    c.setMesh(makers.one, material, positions, normals, indices, uvs, 0);
    return c.hasMesh(makers.one) ? makers.one : 0;
  },
  createParticleSystem: () => {
    const e = entityIn();
    c.createParticleSystem(e, material, 8);
    c.spawnParticles(e, 4);
    if (test.particleState(e) !== null) return e;
    c.destroyEntity(e);
    return 0;
  },
};
const destroys = {setMesh: true, createParticleSystem: true, createEntity: true};

function sweep(make) {
  const made = [];
  let refused = 0;
  for (let i = 0; i < COUNT; i++) {
    const handle = make();
    if (handle) made.push(handle); else refused++;
  }
  return {made, refused};
}

// Textures answer on later turns: asked 500 at a time, counted as they answer, until a batch has
// a refusal or COUNT were asked.
function textures() {
  const png = _creatorUtils.fetchLocal("one.png");
  let made = 0, refused = 0;
  const batch = size => new Promise(resolve => {
    let answers = 0;
    const answered = () => { if (++answers === size) resolve(); };
    for (let i = 0; i < size; i++) {
      c.createTexture(png, () => { made++; answered(); }, () => { refused++; answered(); });
    }
  });
  const next = async asked => {
    if (asked >= COUNT || refused > 0) return {made: new Array(made), refused};
    const size = Math.min(500, COUNT - asked);
    await batch(size);
    return next(asked + size);
  };
  return next(0);
}

async function main() {
  c.createEngine(["uberarchive"]);
  check(test.headless3d(32, 32) === true, "headless swap chain");
  scene = c.createScene();
  c.attachCameraToAR(scene, c.createEntity());
  c.openScene(scene);
  material = c.createMaterial(CASE === "createParticleSystem" ? packages.quads : packages.unlit);
  if (typeof MODEL !== "undefined") {
    const root = await loadGlb(MODEL);
    console.log("MODEL " + root);
    if (root > 0) {
      c.addEntityToScene(scene, root);
      if (typeof ANIMATE !== "undefined") {
        const animations = c.getGlbAnimations(root);
        check(Array.isArray(animations), "a list of animations");
        c.setAnimation(root, true, 0, 1);
      }
    }
    frames();
  }
  const result = CASE === "createTexture" ? await textures() : sweep(makers[CASE]);
  console.log("MADE " + result.made.length + " REFUSED " + result.refused);
  frames();
  if (destroys[CASE]) {
    for (const e of result.made) c.destroyEntity(e);
    frames();
    const again = sweep(makers[CASE]);
    console.log("AGAIN " + again.made.length);
    frames();
  }
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
