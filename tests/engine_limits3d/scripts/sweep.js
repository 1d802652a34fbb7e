// Each creating or replacing method of _creator named in CASES ({method, count, model, animate})
// called `count` times in one script turn on Filament's OpenGL backend, without a frame in between,
// then frames drawn; where the engine frees what it made, all of it destroyed, frames drawn and as
// many made again. The cases run one after another, each on an engine of its own; each prints
// "CASE <method>", then "MADE <made> REFUSED <refused>" and, after the destruction,
// "AGAIN <made>". A case's model (a file) is loaded first and stays beside: the glTF cases clone
// and load it.
const c = _creator;
const positions = new Float32Array([0, 0, -2, 1, 0, -2, 0, 1, -2]);
const normals = new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1]);
const indices = new Uint16Array([0, 1, 2]);
const uvs = new Float32Array([0, 0, 1, 0, 0, 1]);
let time = 1000;
let scene = 0;
let material = 0;
let model = 0;
let current = {};  // the case running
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

// A canvas surface of one colour and the given size.
function surface(width, height) {
  const fill = new Float32Array([6, 0, 25, 0, 0, width, height]);
  return _creatorCanvas.rasterize(0, width, height, 1, fill, fill.length, ["#336699"]);
}

// An entity in the open scene.
function entityIn() {
  const e = c.createEntity();
  if (e !== 0) c.addEntityToScene(scene, e);
  return e;
}
// What a method's set-up makes for its calls: the entity, surfaces, texture or player they use.
const one = {};

// Each maker is called with the call's index and answers what it made (a truthy handle) or a
// falsy value when refused. A method that replaces and answers nothing counts each call.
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
    c.setMesh(one.entity, material, positions, normals, indices, uvs, 0);
    return c.hasMesh(one.entity) ? one.entity : 0;
  },
  createParticleSystem: () => {
    const e = entityIn();
    c.createParticleSystem(e, material, 8);
    c.spawnParticles(e, 4);
    if (test.particleState(e) !== null) return e;
    c.destroyEntity(e);
    return 0;
  },
  // Each call one emitter of the set-up's drawn as billboards, with particles to draw: the buffers
  // of all of them made anew in the next update.
  switchRenderMode: i => {
    const e = one.emitters[i];
    c.setParticleSystemConfig(e, new Float32Array([15, 1, 1]));
    c.spawnParticles(e, 4);
    return e;
  },
  // A plain entity's clone: an entity of the same scene.
  cloneEntity: () => c.cloneEntity(one.entity),
  // A model's clone: a new asset of the model's bytes.
  cloneGlb: () => c.cloneEntity(model),
  // A sun on a new entity each call, and one entity's sun made again with each shadow quality.
  createSunLight: () => {
    const e = entityIn();
    if (e !== 0) c.createSunLight(e, 0, -1, -1, 100000, 0xffffff, 0);
    return e;
  },
  createSunLightOnOne: i => {
    c.createSunLight(one.entity, 0, -1, -1, 100000 + i, 0xffeedd, i % 4);
    return one.entity;
  },
  // A new camera for the scene each call.
  attachCameraToAR: () => {
    const e = c.createEntity();
    if (e !== 0) c.attachCameraToAR(scene, e);
    return e;
  },
  // The first texture (id 0) is made in the set-up, so that 0 means a refusal here.
  createTextureFromCanvas: () => c.createTextureFromCanvas(one.small),
  createMediaPlayerTexture: () => c.createMediaPlayerTexture(one.player),
  updateTextureFromCanvas: () => {
    c.updateTextureFromCanvas(one.texture, one.small);
    return 1;
  },
  // Each call another size: the texture is replaced.
  updateTextureFromCanvasResized: i => {
    c.updateTextureFromCanvas(one.texture, i % 2 === 0 ? one.large : one.small);
    return 1;
  },
  // Each call another colour or intensity: the scene's skybox or light is replaced.
  setSkybox: i => {
    c.setSkybox(scene, i % 2 === 0 ? 0x336699 : 0x996633);
    return 1;
  },
  setDefaultIbl: i => {
    c.setDefaultIbl(scene, 30000 + (i % 2) * 1000);
    return 1;
  },
};
// Whether every emitter of the set-up draws its particles with `indices` indices each.
function everyEmitterDraws(indices) {
  return one.emitters.every(e => {
    const state = test.particleState(e);
    return state.count > 0 && state.indexCount === indices * state.count;
  });
}
// What some methods check once the frames after their calls are drawn.
const afterFrames = {
  // Billboards, six indices a particle; then every emitter back to points in one turn, drawn again.
  switchRenderMode: () => {
    check(everyEmitterDraws(6), "every emitter draws billboards");
    for (const e of one.emitters) {
      c.setParticleSystemConfig(e, new Float32Array([15, 1, 0]));
      c.spawnParticles(e, 4);
    }
    frames();
    check(everyEmitterDraws(1), "every emitter draws points");
  },
};
const destroys = {setMesh: true, createParticleSystem: true, createEntity: true, cloneGlb: true, createGlb: true};

// What some methods need before their calls: an entity to call on, surfaces, a texture, a player.
const setUps = {
  setMeshOnOne: () => { one.entity = entityIn(); },
  cloneEntity: () => { one.entity = entityIn(); },
  createSunLightOnOne: () => { one.entity = entityIn(); },
  // Emitters built for points (the unlit material draws every mode), with no particles yet: no
  // upload of theirs waits for the driver, so that nothing lets the driver run until the frame ends.
  // Textures until the engine holds all but 50 vertex buffers and textures (of 5,632): far fewer
  // than the emitters' new buffers, which their old ones stand beside until the driver has
  // destroyed them.
  switchRenderMode: () => {
    one.emitters = [];
    for (let i = 0; i < current.count; i++) {
      const e = entityIn();
      c.createParticleSystem(e, material, 8);
      c.setParticleSystemConfig(e, new Float32Array([3, 1, 0]));
      one.emitters.push(e);
    }
    check(one.emitters.every(e => test.particleState(e) !== null), "every emitter made");
    frames();
    one.small = surface(4, 4);
    check(c.createTextureFromCanvas(one.small) === 0, "the first texture is 0");
    let made = true;
    while (made && test.engineHeld3d().largeHandles < 5632 - 50) made = c.createTextureFromCanvas(one.small) > 0;
    check(made, "every texture made");
  },
  // Warm-ups at the view's size: a small one.
  warmRender: () => test.viewport3d(32, 32, 1, 1),
  createTextureFromCanvas: () => {
    one.small = surface(4, 4);
    check(c.createTextureFromCanvas(one.small) === 0, "the first texture is 0");
  },
  createMediaPlayerTexture: () => {
    // Never played: no frame reaches its textures, which the calls make all the same.
    one.player = _creatorUtils.createVideoPlayer("http://127.0.0.1:9/nothing.avi", null);
    check(one.player >= 0, "a player: " + one.player);
  },
  updateTextureFromCanvas: () => {
    one.small = surface(4, 4);
    one.texture = c.createTextureFromCanvas(one.small);
  },
  updateTextureFromCanvasResized: () => {
    one.small = surface(4, 4);
    one.large = surface(8, 6);
    one.texture = c.createTextureFromCanvas(one.small);
  },
};

function sweep(make) {
  const made = [];
  let refused = 0;
  for (let i = 0; i < current.count; i++) {
    const handle = make(i);
    if (handle) made.push(handle); else refused++;
  }
  return {made, refused};
}

// Textures answer on later turns: asked 500 at a time, counted as they answer, until a batch has
// a refusal or all were asked.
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
    if (asked >= current.count || refused > 0) return {made: new Array(made), refused};
    const size = Math.min(500, current.count - asked);
    await batch(size);
    return next(asked + size);
  };
  return next(0);
}

// Loads all asked in one turn: each runs on a later turn, none with a frame between.
function loads() {
  const bytes = _creatorUtils.fetchLocal(current.model);
  const made = [];
  let refused = 0;
  return new Promise(resolve => {
    const answered = root => {
      if (root > 0) made.push(root); else refused++;
      if (made.length + refused === current.count) resolve({made, refused});
    };
    for (let i = 0; i < current.count; i++) c.createGlb(bytes, answered, null);
  });
}

// Shader warm-ups all asked in one turn: each starts on a later turn and replaces the one before;
// all are answered.
function warmUps() {
  const count = current.count;
  let answered = 0;
  return new Promise(resolve => {
    for (let i = 0; i < count; i++) {
      c.warmRender(scene, () => { if (++answered === count) resolve({made: new Array(answered), refused: 0}); });
    }
  });
}

// Engines with glTF support made in one turn, each replacing the one before; the last is set up
// again to draw.
function engines() {
  for (let i = 0; i < current.count; i++) c.createEngine(["uberarchive"]);
  setUpEngine();
  return {made: new Array(current.count), refused: 0};
}

function setUpEngine() {
  c.createEngine(["uberarchive"]);
  check(test.headless3d(32, 32) === true, "headless swap chain");
  scene = c.createScene();
  c.attachCameraToAR(scene, c.createEntity());
  c.openScene(scene);
  material = c.createMaterial(current.method === "createParticleSystem" ? packages.quads : packages.unlit);
}

const asynchronous = {createTexture: textures, createGlb: loads, warmRender: warmUps, createEngine: engines};

async function runCase() {
  console.log("CASE " + current.method);
  for (const key of Object.keys(one)) delete one[key];
  setUpEngine();
  if (current.model) {
    model = await loadGlb(current.model);
    console.log("MODEL " + model);
    if (model > 0) {
      c.addEntityToScene(scene, model);
      if (current.animate) {
        const animations = c.getGlbAnimations(model);
        check(Array.isArray(animations), "a list of animations");
        c.setAnimation(model, true, 0, 1);
      }
    }
    frames();
  }
  const method = current.method;
  if (setUps[method]) setUps[method]();
  const result = asynchronous[method] ? await asynchronous[method]() : sweep(makers[method]);
  console.log("MADE " + result.made.length + " REFUSED " + result.refused);
  frames();
  if (afterFrames[method]) afterFrames[method]();
  if (destroys[method]) {
    for (const e of result.made) c.destroyEntity(e);
    frames();
    const again = asynchronous[method] ? await asynchronous[method]() : sweep(makers[method]);
    console.log("AGAIN " + again.made.length);
    frames();
  }
}

async function main() {
  for (const run of CASES) {
    current = run;
    await runCase();
  }
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
