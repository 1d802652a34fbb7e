// Script meshes with the matc-compiled test materials, drawn by Filament's OpenGL backend and read
// back with test.readPixels3d: parameters by name, instances of one package, the white placeholder,
// canvas and PNG textures and their replacement, triangles, lines and points. The camera looks down
// -z with a 90 degree field of view, so the plane z = -2 shows x and y from -2 to 2; the sky is black.
const c = _creator;
const kSide = 64;
c.createEngine([]);
const scene = c.createScene();
c.attachCameraToAR(scene, c.createEntity());
c.openScene(scene);
// Opening the scene gives the runner's 3D view the swap chain: the headless target again.
check(test.headless3d(kSide, kSide) === true, "headless swap chain");
c.setCameraProjection(scene, 90, 0.1, 100);
c.setSkybox(scene, 0x000000);

const BLACK = [0, 0, 0], RED = [255, 0, 0], GREEN = [0, 255, 0], BLUE = [0, 0, 255];
const YELLOW = [255, 255, 0], WHITE = [255, 255, 255];
let time = 16;
let pixels = null;
function draw() {
  pixels = test.readPixels3d(time += 16);
  check(pixels instanceof Uint8Array && pixels.length === kSide * kSide * 4, "a read-back");
}
// x from the left, y from the top.
function rgb(x, y) {
  const i = (y * kSide + x) * 4;
  return pixels ? [pixels[i], pixels[i + 1], pixels[i + 2]] : [];
}
function expectAt(points, colour, what) {
  for (const [x, y] of points) near(rgb(x, y), colour, what + " at " + x + ", " + y, 3);
}
const LEFT = [[4, 4], [20, 30], [28, 60]], RIGHT = [[36, 4], [44, 30], [60, 60]];
const EVERYWHERE = LEFT.concat(RIGHT);

// Geometry in the plane z = -2, facing the camera.
function quad(x0, y0, x1, y1) {
  return {
    positions: new Float32Array([x0, y0, -2, x1, y0, -2, x0, y1, -2, x1, y1, -2]),
    normals: new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]),
    indices: new Uint16Array([0, 1, 2, 2, 1, 3]),
    uvs: new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]),
  };
}
function meshEntity(instance, shape, primitive) {
  const e = c.createEntity();
  c.addEntityToScene(scene, e);
  c.setMesh(e, instance, shape.positions, shape.normals, shape.indices, shape.uvs, primitive);
  check(c.hasMesh(e), "a mesh on the entity");
  return e;
}

// Parameters: tint x strength + (shift, 0), or the glaze.
const paramsPackage = _creatorUtils.fetchLocal("test_params.filamat");
const left = c.createMaterial(paramsPackage), right = c.createMaterial(paramsPackage);
check(left !== right, "two instances of one package: " + left + ", " + right);
const leftMesh = meshEntity(left, quad(-2, -2, 0, 2), 0);
const rightMesh = meshEntity(right, quad(0, -2, 2, 2), 0);
c.setUniformRgb(left, "tint", 0xFF0000);
c.setUniformFloat(left, "strength", 1);
c.setUniformRgb(right, "tint", 0x00FF00);
c.setUniformFloat(right, "strength", 1);
draw();
expectAt(LEFT, RED, "left instance red");
expectAt(RIGHT, GREEN, "right instance green");

c.setUniformArray(right, "shift", new Float32Array([1, 0]));
draw();
expectAt(RIGHT, YELLOW, "green + (1, 0) shift");
c.setUniformArray(right, "shift", new Float32Array([0]));
c.setUniformArray(right, "shift", new Float32Array([0, 0, 0, 0, 0]));
c.setUniformFloat(right, "strength", NaN);
c.setUniformArray(right, "shift", new Float32Array([NaN, 0]));
c.setUniformArray(right, "shift", new Float32Array([0, Infinity]));
draw();
expectAt(RIGHT, YELLOW, "1 or 5 values, a NaN strength and a shift that is not finite change nothing");
c.setUniformFloat(left, "strength", 0);
draw();
expectAt(LEFT, BLACK, "strength 0");
c.setUniformRgba(left, "glaze", 0x0000FFFF);
c.setUniformBoolean(left, "useGlaze", true);
draw();
expectAt(LEFT, BLUE, "the glaze when useGlaze is set");
expectAt(RIGHT, YELLOW, "the other instance keeps its parameters");

// A second material drawn on an existing mesh; the mesh replaced by one over the left half only.
c.setMaterial(rightMesh, left, 0);
draw();
expectAt(RIGHT, BLUE, "setMaterial draws the right mesh with the left instance");
c.setMesh(rightMesh, right, quad(-2, -2, 0, 0).positions, quad(-2, -2, 0, 0).normals, quad(0, 0, 0, 0).indices,
          quad(0, 0, 0, 0).uvs, 0);
c.setVisible(leftMesh, false);
draw();
expectAt([[4, 36], [28, 60]], YELLOW, "replaced mesh in the bottom left");
expectAt([[4, 4], [28, 28], [36, 36], [60, 4]], BLACK, "sky elsewhere");
c.destroyEntity(leftMesh);
c.destroyEntity(rightMesh);

// Textures: the white placeholder, then a canvas surface, a resized replacement and PNG bytes.
function surface(w, h, colour) {
  return _creatorCanvas.rasterize(0, w, h, 1, new Float32Array([6, 0, 25, 0, 0, w, h]), 7, [colour]);
}
const textured = c.createMaterial(_creatorUtils.fetchLocal("test_textured.filamat"));
const screen = meshEntity(textured, quad(-2, -2, 2, 2), 0);
c.setUniformRgba(textured, "baseColor", 0xFFFFFFFF);
draw();
expectAt(EVERYWHERE, WHITE, "the white placeholder right after the instance");

const canvasTexture = c.createTextureFromCanvas(surface(4, 4, "#ff0000"));
c.setUniformTexture(textured, "baseColorMap", canvasTexture, 0, 0);
draw();
expectAt(EVERYWHERE, RED, "a red canvas texture");
c.setUniformRgba(textured, "baseColor", 0x00FF00FF);
draw();
expectAt(EVERYWHERE, BLACK, "red texture x green baseColor");
c.setUniformRgba(textured, "baseColor", 0xFFFFFFFF);
c.updateTextureFromCanvas(canvasTexture, surface(2, 6, "#0000ff"));
draw();
expectAt(EVERYWHERE, BLUE, "the texture replaced at another size is still bound");
c.updateTextureFromCanvas(canvasTexture, surface(2, 6, "#00ff00"));
draw();
expectAt(EVERYWHERE, GREEN, "re-uploaded at the same size");
c.setUniformNull(textured, "baseColorMap");
draw();
expectAt(EVERYWHERE, WHITE, "unbound: the placeholder again");

// Lines across the middle row and points at three places, in the params material's tint.
function linesAndPoints() {
  c.destroyEntity(screen);
  const colour = c.createMaterial(paramsPackage);
  c.setUniformRgb(colour, "tint", 0xFFFFFF);
  c.setUniformFloat(colour, "strength", 1);
  const line = {
    positions: new Float32Array([-2, 0.03, -2, 2, 0.03, -2]),
    normals: new Float32Array([0, 0, 1, 0, 0, 1]),
    indices: new Uint16Array([0, 1]),
    uvs: new Float32Array(4),
  };
  const lineEntity = meshEntity(colour, line, 1);
  draw();
  const litRow = [31, 32].find(y => [4, 32, 60].every(x => rgb(x, y)[0] > 200));
  check(litRow !== undefined, "a line across the middle row: " + JSON.stringify([rgb(32, 31), rgb(32, 32)]));
  expectAt([[32, 4], [32, 20], [32, 44], [32, 60]], BLACK, "nothing above or below the line");
  c.destroyEntity(lineEntity);

  // Points at the centres of the top-left, top-right and bottom-right quadrants.
  const points = {
    positions: new Float32Array([-1, 1, -2, 1, 1, -2, 1, -1, -2]),
    normals: new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1]),
    indices: new Uint16Array([0, 1, 2]),
    uvs: new Float32Array(6),
  };
  meshEntity(colour, points, 2);
  draw();
  function litNear(cx, cy) {
    for (let y = cy - 2; y <= cy + 2; ++y)
      for (let x = cx - 2; x <= cx + 2; ++x)
        if (rgb(x, y)[0] > 200) return true;
    return false;
  }
  for (const [x, y] of [[16, 16], [48, 16], [48, 48]]) check(litNear(x, y), "a point near " + x + ", " + y);
  check(!litNear(16, 48), "no point in the bottom-left quadrant");
  expectAt([[32, 32], [4, 60], [60, 60]], BLACK, "sky between the points");
}

// PNG bytes from a canvas surface, decoded off the main thread and answered on a later turn.
_creatorCanvas.toFile(surface(3, 3, "#ffff00"), "png", (buffer, bytes) => {
  check(bytes > 0, "PNG bytes");
  c.createTexture(buffer, (texture, width, height) => {
    check(width === 3 && height === 3, "decoded 3 x 3: " + width + " x " + height);
    c.setUniformTexture(textured, "baseColorMap", texture, 1, 2);
    draw();
    expectAt(EVERYWHERE, YELLOW, "a texture from PNG bytes");
    linesAndPoints();
    finish();
  }, message => {
    check(false, "createTexture failed: " + message);
    finish();
  });
}, () => {
  check(false, "no PNG");
  finish();
});
