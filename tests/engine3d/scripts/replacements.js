// One method that replaces an engine object, called COUNT times in one script turn without a
// frame (CASE names it) on Filament's OpenGL backend, then frames drawn. The scene holds one share
// of what it replaces throughout: the engine holds afterwards what it held before the loop.
// Prints "CALLED <count>" and "HELD <after> BEFORE <before>".
const c = _creator;
let time = 1000;

function frames() {
  for (let i = 0; i < 3; i++) test.frame3d(time += 16);
  let drawn = false;
  for (let tries = 0; tries < 10 && !drawn; tries++) drawn = test.renderFrame3d(time += 16) === true;
  check(drawn, "a frame drawn");
}

function surface(w, h, colour) {
  return _creatorCanvas.rasterize(0, w, h, 1, new Float32Array([6, 0, 25, 0, 0, w, h]), 7, [colour]);
}

// Each maker is called with the call's number.
function makers(scene) {
  const wide = surface(8, 2, "#ff0000"), tall = surface(2, 8, "#00ff00");
  const texture = c.createTextureFromCanvas(wide);
  check(texture !== 0 || c.createTextureFromCanvas(wide) !== 0, "a canvas texture");
  return {
    setSkybox: i => c.setSkybox(scene, i % 2 === 0 ? 0x203040 : 0x405060),
    sameSkybox: () => c.setSkybox(scene, 0x203040),
    setDefaultIbl: i => c.setDefaultIbl(scene, 20000 + i % 2),
    updateTextureFromCanvas: i => c.updateTextureFromCanvas(texture, i % 2 === 0 ? tall : wide),
  };
}

function main() {
  c.createEngine(["uberarchive"]);
  check(test.headless3d(32, 32) === true, "headless swap chain");
  const scene = c.createScene();
  c.attachCameraToAR(scene, c.createEntity());
  c.openScene(scene);
  const make = makers(scene)[CASE];
  // The first replacement, so that the scene already holds its one share.
  make(1);
  frames();
  const before = test.engineHeld3d();
  for (let i = 0; i < COUNT; i++) make(i);
  console.log("CALLED " + COUNT);
  frames();
  const held = test.engineHeld3d();
  console.log("HELD " + JSON.stringify(held) + " BEFORE " + JSON.stringify(before));
  for (const what of ["entities", "smallHandles", "mediumHandles", "largeHandles", "frameBytes"]) {
    same(held[what], before[what], what + " held");
  }
  if (CASE === "sameSkybox") same(held.waits, before.waits, "the colour it has makes nothing to wait for");
  finish();
}
main();
