// Boxes of 10 cm on a grid 30 cm apart, each driven onto one spot as the guide brings a body to
// a point: every frame, the velocity that gets it there in that frame's time. In frames drawn as
// in a window (--frames), for half a second: kinematic boxes (the world makes no contacts between
// them, yet pairs their boxes every step they move) or dynamic sensors (nothing pushes them
// apart). DRIVEN = {type, sensor, count} comes first. The world holds the bodies that would crowd
// the spot past its bound, and the frames go on.
var r = _rezazad2o;
var scene = r.createScene();
r.openScene(scene);
r.physicsConfigure(0, 0, 100, 4);  // 100 units a metre, no gravity
var side = Math.ceil(Math.sqrt(DRIVEN.count)), SPACING = 30;
var bodies = [], entities = [];
for (var i = 0; i < DRIVEN.count; ++i) {
  var e = r.createEntity();
  r.setPosition(e, (i % side - (side - 1) / 2) * SPACING, (Math.floor(i / side) - (side - 1) / 2) * SPACING);
  var b = r.physicsCreateBody(e, DRIVEN.type);
  r.physicsAddBox(b, 5, 5, 0, 0, 1, 0.5, 0, DRIVEN.sensor);
  bodies.push(b);
  entities.push(e);
}
same(bodies.indexOf(0), -1, "every body is made");
var elapsed = 0;
r.onUpdate(function (seconds) {
  elapsed += seconds;
  if (seconds > 0) {
    bodies.forEach(function (b, i) {
      var now = r.getPosition(entities[i]);
      r.physicsSetLinearVelocity(b, -now[0] / seconds, -now[1] / seconds);
    });
  }
  if (elapsed >= 0.5) done();
});
