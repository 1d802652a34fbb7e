// The 2D view as the runner hosts it: frames drawn by test.render2d beneath the UI, the update
// callbacks' dt on the runner's 16 ms clock, the order of a frame's callbacks, resizes that reach
// the 2D viewport and density, pointer phases through the runner's event path, and the close.
var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);
function solid(colour) {
  return _rezazad2o.createTextureFromCanvas(_creatorCanvas.rasterize(0, 4, 4, 1, square, square.length, [colour]));
}
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }
var RED = [255, 0, 0], BLUE = [0, 0, 255], GREEN = [0, 255, 0], WHITE = [255, 255, 255];

// A blue scene with a red 100 x 100 square at the world's origin, the camera's centre.
var scene = _rezazad2o.createScene();
_rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);
var sprite = _rezazad2o.createEntity();
_rezazad2o.addEntityToScene(scene, sprite);
_rezazad2o.setSprite(sprite, solid("#ff0000"));
_rezazad2o.setSpriteSize(sprite, 100, 100);

// A screen over it, transparent but for a green box at the top left.
var sizes = [];
_creatorUI.registerResizeEvent(function (w, h) { sizes.push([w, h]); });
var box = {type: "view", _style: {position: "absolute", left: 0, top: 0, width: 200, height: 100, backgroundColor: "#00ff00"}};
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [box]});

var log = [];
steps([
  [30, function () {
    same(test.render2d(3), 0, "no frames while no 2D view is shown");
    same([rgb(50, 50), rgb(600, 500)], [GREEN, WHITE], "the UI over white without a 2D view");
    same(test.render2d("many"), false, "frames that are no number are refused");

    _rezazad2o.onUpdate(function (dt) { log.push(dt); });
    _rezazad2o.openScene(scene);
    same(test.render2d(3), 3, "three frames drawn");
    same(log, [0, 0.016, 0.016], "the first frame's dt is 0, then the clock's 16 ms");
    same([rgb(50, 50), rgb(400, 300), rgb(600, 500)], [GREEN, RED, BLUE], "the 2D frame beneath the screen");
    same([rgb(350, 250), rgb(449, 349), rgb(349, 300), rgb(450, 300)], [RED, RED, BLUE, BLUE],
         "the square's edges at one pixel per point");
    same(test.pixel(400, 300), [255, 0, 0, 255], "opaque");
    same([test.pixel(800, 0), test.pixel(0, 600), test.pixel(-0.5, 0)], [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]],
         "outside the root");
    same(test.pixels(349, 300, 2, 1), [0, 0, 255, 255, 0, 0], "test.pixels sees the 2D frame too");

    // Frame counts: 1 when below 1, whole frames, at most 1,000 (on a small root, to be quick).
    log = [];
    same([test.render2d(0), test.render2d(-7), test.render2d(), test.render2d(2.9)], [1, 1, 1, 2], "small counts");
    same(log.length, 5, "one update pass per frame drawn");
    test.resize(8, 8);
    same(test.render2d(1e9), 1000, "at most 1,000 frames");
    test.resize(800, 600);
  }],
  [30, function () {
    // One frame: the updates, then the animation and physics events after the pass.
    var e = _rezazad2o.createEntity();
    _rezazad2o.addEntityToScene(scene, e);
    _rezazad2o.playAnimation(e, _rezazad2o.defineAnimation(e, new Float32Array(8), 1000, true));
    _rezazad2o.physicsConfigure(0, 0, 1, 4);
    var s = _rezazad2o.createEntity(), v = _rezazad2o.createEntity();
    var sb = _rezazad2o.physicsCreateBody(s, 0);
    _rezazad2o.physicsAddBox(sb, 10, 10, 0, 0, 1, 0, 0, true);
    var vb = _rezazad2o.physicsCreateBody(v, 2);
    _rezazad2o.physicsAddBox(vb, 5, 5, 0, 0, 1, 0, 0, false);
    var order = [];
    _rezazad2o.onUpdate(function () { order.push("update"); });
    _rezazad2o.setOnAnimEvent(function (ev) { order.push("anim " + (ev.entityId === e) + " " + ev.type); });
    _rezazad2o.setOnPhysicsEvent(function (a, b, kind) { order.push("physics " + (a === s) + " " + (b === v) + " " + kind); });
    test.render2d(1);
    order = [];
    test.render2d(1);
    var firstAnim = order.indexOf("anim true 0");
    check(order[0] === "update" && firstAnim === 1 && order.lastIndexOf("update") === 0,
          "updates first, then the animation's wraps: " + order);
    order = [];
    _rezazad2o.physicsSetTransform(vb, 500, 500, 0);
    test.render2d(1);
    same([order[0], order[order.length - 1]], ["update", "physics true true 3"], "the sensor's end comes last: " + order);
    _rezazad2o.setOnAnimEvent(null);
    _rezazad2o.setOnPhysicsEvent(null);
    _rezazad2o.destroyEntity(e);
  }],
  [30, function () {
    // A resize is a window resize: store size, layout, 2D viewport and density.
    sizes = [];
    same(test.resize(400, 300, 2), true, "resized");
    same(sizes[sizes.length - 1], [400, 300], "the resize listener hears the new size");
    same(_creatorUI.getDisplaySize(), [400, 300], "the store's size");
    same(_rezazad2o.cameraScreenToWorld(scene, 0, 0), [-200, 150], "the 2D view is 400 x 300 points");
    test.render2d(1);
    // 100 points of square at 2 pixels a point: 200 pixels, centred in 800 x 600 pixels.
    same([rgb(150, 150), rgb(249.5, 150), rgb(149.5, 150), rgb(250, 150)], [RED, RED, BLUE, BLUE],
         "the square at two pixels per point");
    same([rgb(199.5, 99.5), rgb(200, 50), rgb(150, 100)], [GREEN, BLUE, RED], "the screen laid out at the new size");
    same([test.resize(0, 300, 2), test.resize(400, 300, 0), test.resize(5000, 300), test.resize(400.5, 300),
          test.resize(4000, 300, 4)], [false, false, false, false, false], "sizes out of range are refused");
    same(_creatorUI.getDisplaySize(), [400, 300], "a refused resize changes nothing");
  }],
  [30, function () {
    // Pointer phases through the event path, in view points; other buttons and moves are not reported.
    var phases = [];
    _rezazad2o.setOnPointer(function (phase, id, x, y) { phases.push([phase, id, x, y]); });
    test.mouse("move", 5, 5);
    test.mouse("down", 0, 0);
    test.mouse("drag", 10.5, 20);
    test.mouse("up", 30, 40);
    test.mouse("down", 300, 200, 1, 3);
    test.mouse("up", 300, 200, 1, 3);
    test.mouse("down", 50, 50, 1, 1);  // over the green box: the screen lets it through
    test.mouse("up", 50, 50);
    same(phases, [[0, 0, 0, 0], [1, 0, 10.5, 20], [2, 0, 30, 40], [0, 0, 50, 50], [2, 0, 50, 50]], "pointer phases");
    same([test.mouse("down", 1, 1, 1, 2), test.mouse("down", 1, 1, 1, "left")], [false, false], "buttons other than 1 and 3");
    _rezazad2o.setOnPointer(42);
    test.mouse("down", 1, 1);
    test.mouse("up", 1, 1);
    same(phases.length, 5, "a non-function empties the pointer slot");
  }],
  [30, function () {
    // Closing removes the view: the UI over white again, and no frames.
    test.resize(800, 600, 1);
    _rezazad2o.closeScene();
    same(test.render2d(1), 0, "no frames after the close");
    same([rgb(50, 50), rgb(400, 300)], [GREEN, WHITE], "the UI over white after the close");
    // Opening again makes a fresh view, beneath the screen again.
    _rezazad2o.openScene(scene);
    same(test.render2d(1), 1, "a frame after opening again");
    same([rgb(50, 50), rgb(400, 300), rgb(600, 500)], [GREEN, RED, BLUE], "beneath the screen again");
  }],
  [30, function () {
    // A canvas surface of 4 x 4 points drawn at scale 2: an 8 x 8 texture, shown upright. Left
    // half red, right half green, its top right quarter white.
    var quarters = new Float32Array([6, 0, 25, 0, 0, 2, 4, 6, 1, 25, 2, 0, 2, 4, 6, 2, 25, 2, 0, 2, 2]);
    var surface = _creatorCanvas.rasterize(0, 4, 4, 2, quarters, quarters.length, ["#ff0000", "#00ff00", "#ffffff"]);
    var texture = _rezazad2o.createTextureFromCanvas(surface);
    same([_rezazad2o.getTextureWidth(texture), _rezazad2o.getTextureHeight(texture)], [8, 8], "twice the surface's points");
    _rezazad2o.setSprite(sprite, texture);
    _rezazad2o.setSpriteSize(sprite, 100, 100);
    test.render2d(1);
    same([rgb(375, 275), rgb(375, 325), rgb(425, 275), rgb(425, 325)], [RED, RED, WHITE, GREEN],
         "the canvas texture upright on the square");
  }],
]);
