// The runner's 3D frame functions on the no-op backend: neutral answers without an engine or a
// swap chain, refused sides, and frames running the update callbacks once each, in order.
const c = _creator;
check(test.headless3d(32, 16) === false, "no engine: headless3d answers false");
check(test.frame3d(16) === false && test.renderFrame3d(16) === false, "no engine: frames answer false");
check(test.readPixels3d(16) === null, "no engine: no pixels");
check(test.viewport3d(32, 16, 1, 1) == null, "no engine: viewport3d answers nothing");

c.createEngine([]);
const refusedSides = [[0, 16], [32, 0], [1.5, 16], [4097, 16], [32, -1], [32, "16"], [NaN, 16], [32]];
for (const sides of refusedSides) check(test.headless3d(...sides) === false, "sides refused: " + JSON.stringify(sides));
check(test.frame3d("soon") === false && test.frame3d(Infinity) === false, "frame times must be finite numbers");
check(test.readPixels3d(16) === null, "no swap chain: no pixels");
check(test.headless3d(32, 16) === true, "headless swap chain");
check(test.readPixels3d(16) === null, "no current scene: no pixels");

const scene = c.createScene();
const camera = c.createEntity();
c.attachCameraToAR(scene, camera);
c.openScene(scene);

const calls = [];
c.setEarlyUpdate(dt => calls.push("early " + dt.toFixed(3)));
c.setLateUpdate(dt => calls.push("late " + dt.toFixed(3)));
check(test.frame3d(1000) === true, "a frame begins");
check(test.frame3d(1016) === true, "the next frame begins");
check(JSON.stringify(calls) === JSON.stringify(["early 0.000", "late 0.000", "early 0.016", "late 0.016"]),
  "each frame runs the early and the late update once, with the time since the last: " + JSON.stringify(calls));

// A plain render runs the update step only when no frame update came first.
calls.length = 0;
check(test.renderFrame3d(1048) === true, "renderFrame3d begins and renders");
check(JSON.stringify(calls) === JSON.stringify(["early 0.032", "late 0.032"]), "render alone updates once: " + JSON.stringify(calls));

check(test.viewport3d(8, 4, 2, 2) == null, "viewport3d answers nothing");
const pixels = test.readPixels3d(1064);
check(pixels === null || (pixels instanceof Uint8Array && pixels.length === 8 * 4 * 4),
  "a read-back is the viewport's width x height x 4 bytes");

// A zero side is the layer's to judge: it keeps a viewport 0 pixels wide, of which nothing is read.
check(test.viewport3d(0, 4, 1, 1) == null, "viewport3d with a zero side answers nothing");
check(test.readPixels3d(1080) === null, "a viewport 0 pixels wide gives no pixels");
test.viewport3d(8, 4, 1, 1);

c.closeScene();
check(test.readPixels3d(1096) === null, "a closed scene gives no pixels");
finish();
