// Closing the 2D scene from inside the view's own frame: from an update callback, a loop, a
// physics event and an animation event. The frame runs to its end, the view is gone after it,
// and opening again shows a fresh view.
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }
var BLUE = [0, 0, 255], WHITE = [255, 255, 255];

var scene = _rezazad2o.createScene();
_rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: []});

// Each way arms a closer that closes the scene during the next frame, and undoes itself.
var log = [];
function close(how) {
  log.push(how);
  _rezazad2o.closeScene();
}
var ways = [
  ["update", function () {
    var f = function () { _rezazad2o.offUpdate(f); close("update"); };
    _rezazad2o.onUpdate(f);
  }],
  ["loop", function () {
    var id = setLoop(function () { clearLoop(id); close("loop"); });
  }],
  ["physics event", function () {
    _rezazad2o.physicsConfigure(0, 0, 1, 4);
    var s = _rezazad2o.createEntity(), v = _rezazad2o.createEntity();
    _rezazad2o.physicsAddBox(_rezazad2o.physicsCreateBody(s, 0), 10, 10, 0, 0, 1, 0, 0, true);
    _rezazad2o.physicsAddBox(_rezazad2o.physicsCreateBody(v, 2), 5, 5, 0, 0, 1, 0, 0, false);
    _rezazad2o.setOnPhysicsEvent(function () { _rezazad2o.setOnPhysicsEvent(null); close("physics event"); });
  }],
  ["animation event", function () {
    var e = _rezazad2o.createEntity();
    _rezazad2o.addEntityToScene(scene, e);
    _rezazad2o.playAnimation(e, _rezazad2o.defineAnimation(e, new Float32Array(8), 1000, true));
    _rezazad2o.setOnAnimEvent(function () {
      _rezazad2o.setOnAnimEvent(null);
      _rezazad2o.stopAnimation(e);
      close("animation event");
    });
  }],
];

steps(ways.map(function (way) {
  return [30, function () {
    var how = way[0];
    _rezazad2o.openScene(scene);
    same(test.render2d(1), 1, how + ": the view draws");
    same(rgb(400, 300), BLUE, how + ": the scene is shown");
    var frames = 0;
    var counter = function () { frames += 1; };
    _rezazad2o.onUpdate(counter);
    way[1]();
    log = [];
    // A frame closes the scene (the physics step may wait a frame for its first fixed step); the
    // view draws no frame after it.
    var drawn = test.render2d(5);
    same(log, [how], how + ": closed once, from inside a frame");
    check(drawn >= 1 && drawn <= 2 && drawn === frames, how + ": the closing frame is the view's last: " +
          drawn + " drawn, " + frames + " updated");
    same(test.render2d(1), 0, how + ": no 2D view after the close");
    same(rgb(400, 300), WHITE, how + ": the UI over white");
    _rezazad2o.offUpdate(counter);
    _rezazad2o.openScene(scene);
    same(test.render2d(2), 2, how + ": opening again shows a fresh view");
    _rezazad2o.closeScene();
  }];
}));
