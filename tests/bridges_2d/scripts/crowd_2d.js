// 30,000 dynamic boxes put on one spot, then three frames drawn as in a window (--frames): the
// world declines the shapes past what Box2D takes on one spot, and the process goes on.
var r = _rezazad2o;
var scene = r.createScene();
r.openScene(scene);
r.physicsConfigure(0, -980, 100, 4);
var COUNT = 30000;
for (var i = 0; i < COUNT; ++i) {
  var e = r.createEntity();
  r.setPosition(e, 0, 0);
  r.physicsAddBox(r.physicsCreateBody(e, 2), 10, 10, 0, 0, 1, 0.5, 0, false);
}
var frames = 0;
r.onUpdate(function () {
  if (++frames === 3) test.exit(0);
});
