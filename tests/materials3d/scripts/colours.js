// Colours given in sRGB reach the screen as given: a material's colour beside a skybox of the same
// colour reads back the same, unlit and lit. Filament's default camera exposure (f/16, 1/125 s,
// ISO 100) makes a light of pi x 38400 lux show a matte surface facing it in its own colour; at 60
// degrees half that light reaches it, which shows as the sRGB encoding of half the linear colour.
// The camera looks down -z with a 90 degree field of view: the quad over the left half of the
// plane z = -2, the sky on the right.
const c = _creator;
const kSide = 64;
const kUnitLight = Math.PI * 38400;
c.createEngine([]);
const scene = c.createScene();
c.attachCameraToAR(scene, c.createEntity());
c.openScene(scene);
check(test.headless3d(kSide, kSide) === true, "headless swap chain");
c.setCameraProjection(scene, 90, 0.1, 100);

const positions = new Float32Array([-2, -2, -2, 0, -2, -2, -2, 2, -2, 0, 2, -2]);
const normals = new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]);
const indices = new Uint16Array([0, 1, 2, 2, 1, 3]);
const uvs = new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]);
const quad = c.createEntity();
c.addEntityToScene(scene, quad);
const unlit = c.createMaterial(_creatorUtils.fetchLocal("test_unlit.filamat"));
const matte = c.createMaterial(_creatorUtils.fetchLocal("test_matte.filamat"));
c.setMesh(quad, unlit, positions, normals, indices, uvs, 0);
const sun = c.createEntity();
c.addEntityToScene(scene, sun);

let time = 16;
function read() {
  const pixels = test.readPixels3d(time += 16);
  check(pixels instanceof Uint8Array && pixels.length === kSide * kSide * 4, "a read-back");
  return (x, y) => {
    const i = (y * kSide + x) * 4;
    return pixels ? [pixels[i], pixels[i + 1], pixels[i + 2]] : [];
  };
}
const channels = rgb => [(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255];
const toLinear = v => (v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4));
const toSrgb = v => (v <= 0.0031308 ? v * 12.92 : 1.055 * Math.pow(v, 1 / 2.4) - 0.055);
// The sRGB bytes of the colour with its linear light scaled by `light`.
const shaded = (rgb, light) => channels(rgb).map(v => Math.round(255 * toSrgb(light * toLinear(v / 255))));

const QUAD = [[8, 8], [16, 32], [28, 56]], SKY = [[40, 8], [48, 32], [60, 56]];
for (const colour of [0x336699, 0xCC8040, 0x1A1A1A, 0x808080]) {
  const name = "0x" + colour.toString(16);
  c.setSkybox(scene, colour);
  c.setMesh(quad, unlit, positions, normals, indices, uvs, 0);
  c.setUniformRgb(unlit, "baseColor", colour);
  let at = read();
  for (const [x, y] of SKY) near(at(x, y), channels(colour), "the sky of " + name + " at " + x + ", " + y, 2);
  for (const [x, y] of QUAD) near(at(x, y), channels(colour), "an unlit " + name + " at " + x + ", " + y, 2);

  c.setMesh(quad, matte, positions, normals, indices, uvs, 0);
  c.setUniformRgb(matte, "baseColor", colour);
  for (const [degrees, light] of [[0, 1], [60, 0.5]]) {
    const a = degrees * Math.PI / 180;
    c.createSunLight(sun, 0, -Math.sin(a), -Math.cos(a), kUnitLight, 0xFFFFFF, 0);
    at = read();
    for (const [x, y] of QUAD) {
      near(at(x, y), shaded(colour, light), "a lit " + name + " with the sun at " + degrees + " degrees at " + x + ", " + y, 2);
    }
    for (const [x, y] of SKY) near(at(x, y), channels(colour), "and the sky beside it at " + x + ", " + y, 2);
  }
}
finish();
