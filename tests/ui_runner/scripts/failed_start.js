// A world that opens a project which fails to start keeps what it had: its 3D early and late
// updates and physics callback, its 2D update, pointer, animation and physics callbacks, and its
// 2D and 3D scenes, all running again once the start has failed. On restart (this file again,
// told by its launch URL) the project sets callbacks of its own; on run (broken.js, put beside
// this file by the test) it also opens scenes of its own. A project that builds a 3D engine of
// its own (broken_engine.js) has replaced the old engine for good: the 3D scene does not come
// back, what is kept of the 2D bridge does.
if (_creatorUtils.getLaunchUrl() === "broken") startBroken("callbacks");

var c = _creator, r = _rezazad2o, u = _creatorUtils;
// The 2D view first: the 3D view, shown later, goes beneath it, and clicks reach the 2D view.
var scene = r.createScene();
r.openScene(scene);
c.createEngine(null);
c.openScene(c.createScene());
var got;
c.setEarlyUpdate(function () { got.early++; });
c.setLateUpdate(function () { got.late++; });
c.setOnPhysicsEvent(function () { got.physics3d++; });
r.onUpdate(function () { got.update2d++; });
r.setOnPointer(function () { got.pointer++; });
r.setOnAnimEvent(function () { got.anim2d++; });
r.setOnPhysicsEvent(function (a, b, kind) { if (kind === 2) got.physics2d++; });
// A looping clip wraps every frame; a sensor sees its visitor come in once each round.
var clipped = r.createEntity();
r.addEntityToScene(scene, clipped);
r.playAnimation(clipped, r.defineAnimation(clipped, new Float32Array(8), 1000, true));
r.physicsConfigure(0, 0, 1, 4);
var sensor = r.physicsCreateBody(r.createEntity(), 0);
r.physicsAddBox(sensor, 10, 10, 0, 0, 1, 0, 0, true);
var visitor = r.physicsCreateBody(r.createEntity(), 2);
r.physicsAddBox(visitor, 5, 5, 0, 0, 1, 0, 0, false);
// A ball put onto a floor each round touches it.
c.physicsConfigure(0, -9.81, 0, 64);
c.physicsCreateBox(c.createEntity(), 50, 0.5, 50, 0, 0);
var ball = c.createEntity();
var ballBody = c.physicsCreateSphere(ball, 0.5, 2, 1);

var frameTime = 1000;
// Frames of both scenes, a click, and the sensor's visitor in and out: each callback once or more.
function round(what) {
  got = {early: 0, late: 0, physics3d: 0, update2d: 0, pointer: 0, anim2d: 0, physics2d: 0};
  c.physicsSetBodyPosition(ballBody, 0, 20, 0);
  test.frame3d(frameTime += 16);
  c.physicsSetBodyPosition(ballBody, 0, 0.9, 0);
  check(test.frame3d(frameTime += 16) === true, what + ": the 3D scene is open");
  test.frame3d(frameTime += 16);
  r.physicsSetTransform(visitor, 500, 500, 0);
  test.render2d(2);
  r.physicsSetTransform(visitor, 0, 0, 0);
  same(test.render2d(2), 2, what + ": the 2D scene is shown");
  test.mouse("down", 10, 10);
  test.mouse("up", 10, 10);
  Object.keys(got).forEach(function (key) { check(got[key] > 0, what + ": " + key + " ran (" + got[key] + ")"); });
}

steps([
  [20, function () {
    round("before");
    u.restart("broken");
  }],
  [100, function () {
    round("after a failed restart");
    var broken = u.fetchLocal("broken.js");
    check(broken >= 0, "the broken project is there");
    u.run(broken, function (error) { got.rejected = error.message; });
  }],
  [100, function () {
    same(got.rejected, "Error: this project fails to start", "run's reject function tells why");
    round("after a failed run");
    u.run(u.fetchLocal("broken_engine.js"), function () {});
  }],
  [100, function () {
    same(test.render3d(1), 0, "after a new 3D engine: the old engine's scene is gone with it");
    got = {early: 0, update2d: 0, anim2d: 0};
    test.frame3d(frameTime += 16);
    same(test.render2d(2), 2, "after a new 3D engine: the 2D scene is shown");
    same([got.early, got.update2d, got.anim2d > 0], [0, 2, true],
         "after a new 3D engine: the 2D callbacks run, the 3D update has no scene");
  }],
]);
