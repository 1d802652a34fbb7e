// Numbers that are not finite (NaN, the infinities, a value beyond the float range) are refused
// by every 2D setter as other wrong arguments are: the call does nothing, and what was set
// before stays.
var r = _rezazad2o;
var scene = r.createScene();
r.openScene(scene);
var BAD = [NaN, Infinity, -Infinity, 1e39];

// A one-shot clip of two frames at 10 fps: it ends after 0.2 s at its speed of 1, and the view
// stops asking for frames.
var events = [];
r.setOnAnimEvent(function (ev) { events.push(ev); });
BAD.forEach(function (bad) {
  var e = r.createEntity();
  r.addEntityToScene(scene, e);
  var clip = r.defineAnimation(e, new Float32Array([0, 0, 0.5, 1, 0.5, 0, 1, 1]), 10, false);
  r.playAnimation(e, clip);
  r.setAnimationSpeed(e, bad);
  events = [];
  test.render2d(20);
  same(r.getAnimationFrame(e), 1, "speed " + bad + ": the clip reaches its last frame");
  same(events.map(function (ev) { return [ev.entityId, ev.type]; }), [[e, 1]], "speed " + bad + ": one end event");
});

// Clips defined with a frame rate or rectangles that are not finite are refused (-1).
BAD.forEach(function (bad) {
  var e = r.createEntity();
  same(r.defineAnimation(e, new Float32Array([0, 0, 1, 1]), bad, true), -1, "clip of fps " + bad);
  same(r.defineAnimation(e, new Float32Array([0, bad, 1, 1]), 10, true), -1, "clip with a rectangle of " + bad);
});

// [setter name, call with a value, what reads the state back]; each setter is first given finite
// values, then each bad value in each of its places, after which the state reads as before.
var e = r.createEntity();
r.addEntityToScene(scene, e);
r.physicsConfigure(0, 0, 1, 4);
var be = r.createEntity();
r.setPosition(be, 50, 60);
var body = r.physicsCreateBody(be, 2);
r.physicsAddCircle(body, 1, 0, 0, 1, 0, 0, false);
function transform() { return Array.from(r.getLocalTransform(e)); }
function camera() { return Array.from(r.cameraWorldToScreen(scene, 10, 20)); }
var setters = [
  ["setPosition", 2, function (a, b) { r.setPosition(e, a, b); }, transform],
  ["setRotation", 1, function (a) { r.setRotation(e, a); }, transform],
  ["setScale", 2, function (a, b) { r.setScale(e, a, b); }, transform],
  ["bulkSetPositions", 2, function (a, b) { r.bulkSetPositions(new Int32Array([e]), new Float32Array([a, b]), 1); },
   transform],
  ["cameraSetPosition", 2, function (a, b) { r.cameraSetPosition(scene, a, b); }, camera],
  ["cameraSetZoom", 1, function (a) { r.cameraSetZoom(scene, a); }, camera],
  ["cameraSetRotation", 1, function (a) { r.cameraSetRotation(scene, a); }, camera],
  ["physicsSetLinearVelocity", 2, function (a, b) { r.physicsSetLinearVelocity(body, a, b); },
   function () { return Array.from(r.physicsGetLinearVelocity(body)); }],
  ["physicsSetTransform", 3, function (a, b, c) {
    r.physicsSetLinearVelocity(body, 0, 0);
    r.physicsSetTransform(body, a, b, c);
    test.render2d(1);
  },
   function () { return Array.from(r.getLocalTransform(be)).slice(0, 3).map(Math.round); }],
];
setters.forEach(function (s) {
  var name = s[0], places = s[1], set = s[2], read = s[3];
  set(2, 3, 0);
  var before = read();
  BAD.forEach(function (bad) {
    for (var place = 0; place < places; ++place) {
      var values = [2, 3, 0];
      values[place] = bad;
      set(values[0], values[1], values[2]);
      same(read(), before, name + " with " + bad + " in place " + place);
    }
  });
});

// A body keeps still when given impulses and forces that are not finite.
r.physicsSetLinearVelocity(body, 0, 0);
BAD.forEach(function (bad) {
  r.physicsApplyLinearImpulse(body, bad, 0);
  r.physicsApplyForce(body, 0, bad);
  r.physicsSetAngularVelocity(body, bad);
});
test.render2d(2);
same(Array.from(r.physicsGetLinearVelocity(body)), [0, 0], "impulses and forces that are not finite");
same(Math.round(r.getLocalTransform(be)[2]), 0, "an angular velocity that is not finite");

// Queries given numbers that are not finite answer as for a miss.
same(r.physicsOverlapPoint(NaN, 60), 0, "overlapPoint at NaN");
same(Array.from(r.physicsRaycastClosest(NaN, 0, 100, 100)), [0, 0, 0, 0, 0, 0, 0], "raycast from NaN");
finish();
