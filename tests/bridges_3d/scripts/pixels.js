// test.readPixels3d on Filament's OpenGL backend: the current viewport's bytes, RGBA, with the
// sky's colour everywhere; nothing without a swap chain or a current scene.
const c = _creator;
c.createEngine([]);
check(test.readPixels3d(0) === null, "no swap chain: no pixels");
check(test.headless3d(32, 16) === true, "headless swap chain");
check(test.readPixels3d(0) === null, "no current scene: no pixels");

const scene = c.createScene();
const camera = c.createEntity();
c.attachCameraToAR(scene, camera);
c.openScene(scene);
// The runner shows the open scene in its 3D view, at the root's size: the headless target again.
test.headless3d(32, 16);
c.setSkybox(scene, 0x336699);

function expectSky(pixels, width, height, what) {
  check(pixels instanceof Uint8Array, what + ": a Uint8Array");
  if (!(pixels instanceof Uint8Array)) return;
  check(pixels.length === width * height * 4, what + ": " + pixels.length + " bytes for " + width + " x " + height);
  for (const [x, y] of [[0, 0], [width - 1, 0], [0, height - 1], [width - 1, height - 1], [width >> 1, height >> 1]]) {
    const i = (y * width + x) * 4;
    const got = Array.from(pixels.subarray(i, i + 4));
    near(got, [0x33, 0x66, 0x99, 255], what + ": pixel " + x + ", " + y, 2);
  }
}
let time = 16;
expectSky(test.readPixels3d(time += 16), 32, 16, "32 x 16");
test.viewport3d(8, 4, 1, 1);
expectSky(test.readPixels3d(time += 16), 8, 4, "after viewport3d(8, 4)");
c.closeScene();
check(test.readPixels3d(time += 16) === null, "a closed scene gives no pixels");
finish();
