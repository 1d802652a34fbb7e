// The 3D layer's count of changes to what a render draws, as scripts move it on the no-op
// backend: every call that may change the scene counts, calls that only read, pick or hold
// callbacks do not, and a frame counts only when something in it moved.
const c = _creator;
c.createEngine([]);
test.headless3d(32, 16);
const scene = c.createScene();
c.attachCameraToAR(scene, c.createEntity());
c.openScene(scene);
test.frame3d(1000);

function counts(what, change, expected) {
  const before = test.frameChanges3d();
  change();
  const moved = test.frameChanges3d() !== before;
  check(moved === expected, what + (expected ? " counts as a change" : " changes nothing"));
}

const box = c.createEntity();
counts("adding an entity", () => c.addEntityToScene(scene, box), true);
counts("a frame of a still scene", () => test.frame3d(1016), false);
counts("reading the scene", () => {
  c.getWorldPosition(box, new Float32Array(3));
  c.getMatrix(box, new Float32Array(16));
  c.isVisible(box);
  c.getName(box);
  c.getChildren(box);
  c.getCameraFov(scene, 0);
  c.raycastView(1, 1);
  c.getNoise2D(c.createNoise(), 1, 2);
  c.getDisplaySize();
}, false);
counts("holding callbacks", () => {
  c.setEarlyUpdate(function () {});
  c.setLateUpdate(function () {});
  c.setOnPhysicsEvent(function () {});
}, false);
counts("a frame whose callbacks change nothing", () => test.frame3d(1032), false);
counts("moving an entity", () => c.setPosition(box, 0, 1, 0), true);
counts("setting what is already set", () => c.setPosition(box, 0, 1, 0), true);
counts("hiding an entity", () => c.setVisible(box, false), true);
counts("the sky", () => c.setSkybox(scene, 0x336699), true);
counts("a viewport", () => test.viewport3d(16, 8, 1, 1), true);

// A falling body moves its entity at every frame; a body removed leaves the frames still.
c.physicsConfigure(0, -10, 0, 0);
const body = c.physicsCreateBox(box, 0.5, 0.5, 0.5, 2, 0);
check(body > 0, "a dynamic body");
test.frame3d(1048);
counts("a frame with a falling body", () => test.frame3d(1064), true);
counts("the next one", () => test.frame3d(1080), true);
c.physicsRemoveBody(body);
test.frame3d(1096);
counts("a frame after the body went", () => test.frame3d(1112), false);

// A frame whose update callback moves an entity counts.
c.setEarlyUpdate(function () { c.setPosition(box, 0, 2, 0); });
counts("a frame whose callback moves an entity", () => test.frame3d(1128), true);
c.closeScene();
finish();
