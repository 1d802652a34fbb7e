// Without GL and EGL a 2D scene still runs: its frames come without drawing.
same(test.missingLibrary("gl"), true, "the group is pointed at a missing library");
var scene = _rezazad2o.createScene();
var sprite = _rezazad2o.createEntity();
_rezazad2o.addEntityToScene(scene, sprite);
_rezazad2o.setSpriteSize(sprite, 100, 100);
var frames = 0;
_rezazad2o.onUpdate(function () { frames++; });
_rezazad2o.openScene(scene);
steps([
  [30, function () {
    same(test.render2d(2), 2, "two frames");
    same(frames, 2, "each frame's update ran");
    console.log("the script went on");
    done();
  }],
]);
