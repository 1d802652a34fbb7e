// Scripts called from inside the 3D view's frame, or with its capture answers, may close the scene
// (which frees the view), replace it or build a new engine: the frame ends there and everything
// carries on. Frames run by test.render3d, plain renders by test.renderFrame3d.
var c = _creator;
var SKY = [0x33, 0x66, 0x99], OTHER = [0x99, 0x33, 0x66];
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }
function sceneOf(colour) {
  var s = c.createScene();
  c.attachCameraToAR(s, c.createEntity());
  c.setSkybox(s, colour);
  return s;
}
function fresh() {
  c.setEarlyUpdate(null);
  c.setLateUpdate(null);
  c.closeScene();
  c.createEngine(["capture"]);
  var s = sceneOf(0x336699);
  c.openScene(s);
  same(test.render3d(2), 2, "frames of a fresh scene");
  return s;
}
function drawsAgain(what, colour) {
  c.setEarlyUpdate(null);
  c.setLateUpdate(null);
  c.openScene(sceneOf(colour || 0x336699));
  same(test.render3d(2), 2, what + ": frames run again");
  near(rgb(400, 300), colour === 0x993366 ? OTHER : SKY, what + ": and show the scene", 2);
}

var scene = fresh();
// An update callback closes the scene: the view leaves in the middle of its frame.
c.setEarlyUpdate(function () { c.closeScene(); });
same(test.render3d(3), 1, "the early update closes the scene: its frame was the last");
same(test.render3d(1), 0, "no view after the close");
drawsAgain("after an early close");
c.setLateUpdate(function () { c.closeScene(); });
same(test.render3d(3), 1, "the late update closes the scene: its frame was the last");
drawsAgain("after a late close");

// An update callback replaces the scene: the old view's frame ends, the new view draws.
c.setEarlyUpdate(function () {
  c.setEarlyUpdate(null);
  c.closeScene();
  c.openScene(sceneOf(0x993366));
});
test.render3d(1);
same(test.render3d(2), 2, "the new scene's view draws");
near(rgb(400, 300), OTHER, "the replaced scene shows", 2);

// An update callback builds a new engine while the view draws a scene of the old one.
fresh();
c.setEarlyUpdate(function () { c.setEarlyUpdate(null); c.createEngine(["capture"]); });
test.render3d(2);
drawsAgain("after a new engine from the early update", 0x993366);

// A plain render runs the update itself: its callbacks close the scene or build a new engine.
fresh();
c.setEarlyUpdate(function () { c.closeScene(); });
same(test.renderFrame3d(5000), true, "a plain render whose update closes the scene and frees the view");
same(test.render3d(1), 0, "no view after the close");
drawsAgain("after the frames of the closed scene");
c.setEarlyUpdate(null);
var renders = 0;
c.setLateUpdate(function () { renders += 1; c.closeScene(); });
same(test.renderFrame3d(6000), true, "a plain render whose update closes the scene");
same(renders, 1, "its update ran once");
same(test.readPixels3d(6016), null, "and nothing is read without a scene");
fresh();
c.setLateUpdate(function () { c.setLateUpdate(null); c.createEngine(["capture"]); });
same(test.renderFrame3d(7000), true, "a plain render whose update builds a new engine");
drawsAgain("after a new engine from a plain render");

// Capture answers come on a later turn, outside the frame and outside the engine.
scene = fresh();
var log = [];
c.captureImage(scene, function () { log.push("captured"); c.closeScene(); }, function (e) { log.push(e.message); });
test.render3d(1);
same(log, [], "a capture is not answered inside the frame");
steps([
  [0, function () {
    same(log, ["captured"], "the capture's answer closed the scene");
    same(test.render3d(1), 0, "no view after the answer closed the scene");
    scene = fresh();
    c.captureImage(scene, function () { log.push("rebuilt"); c.createEngine(["capture"]); },
                   function (e) { log.push(e.message); });
    test.render3d(1);
  }],
  [0, function () {
    same(log, ["captured", "rebuilt"], "the capture's answer built a new engine");
    drawsAgain("after a new engine from a capture answer", 0x993366);
    scene = fresh();
    c.captureImage(scene, function () { log.push("replaced"); c.closeScene(); c.openScene(sceneOf(0x993366)); },
                   function (e) { log.push(e.message); });
    test.render3d(1);
  }],
  [0, function () {
    same(log, ["captured", "rebuilt", "replaced"], "the capture's answer replaced the scene");
    same(test.render3d(2), 2, "the new view draws");
    near(rgb(400, 300), OTHER, "the replacing scene shows", 2);
    c.closeScene();
  }],
]);
