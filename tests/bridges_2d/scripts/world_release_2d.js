// World release through restarts: each run of this file is a fresh world, told apart by the id of
// the scene it makes (2D engine objects outlive their worlds). The first world registers an
// update and a pointer callback and restarts without opening a scene; the second opens one and
// keeps it open through the first world's release; the third finds it closed by the release of
// the second, its opener.
var scene = _rezazad2o.createScene();
_rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }

if (scene === 1) {
  _rezazad2o.onUpdate(function () { console.log("FAIL the first world's update ran after its release"); test.exit(90); });
  _rezazad2o.setOnPointer(function () { console.log("FAIL the first world's pointer ran after its release"); test.exit(91); });
  same(test.render2d(1), 0, "first world: no 2D view");
  _creatorUtils.restart();
} else if (scene === 2) {
  var updates = 0, pointers = 0;
  _rezazad2o.onUpdate(function () { updates++; });
  _rezazad2o.openScene(scene);
  setTimeout(function () {
    // The first world has gone; its callbacks with it, the scene it did not open stays.
    same(test.render2d(2), 2, "second world: the scene stays open through another world's release");
    same(updates, 2, "second world: only its own update runs");
    // The first world's pointer callback went with it (it would end the run).
    test.mouse("down", 10, 10);
    test.mouse("up", 10, 10);
    _rezazad2o.setOnPointer(function () { pointers++; });
    test.mouse("down", 10, 10);
    test.mouse("up", 10, 10);
    same(pointers, 2, "second world: its own pointer callback");
    same(rgb(400, 300), [0, 0, 255], "second world: the scene shows");
    if (failures > 0) return done();
    _creatorUtils.restart();
  }, 50);
} else {
  setTimeout(function () {
    same(test.render2d(1), 0, "third world: the release of the opener closed the scene and removed the view");
    same(rgb(400, 300), [255, 255, 255], "third world: white where the scene was");
    same(_rezazad2o.getChildCount(0) + " " + (scene > 2), "0 true", "third world: the engine's objects survive");
    done();
  }, 50);
}
