// Presses on the runner's 3D view answer the entity under the pointer through the touch
// callbacks, at the root's density.
var c = _creator;
c.createEngine(null);
var scene = c.createScene();
var camera = c.createEntity();
c.attachCameraToAR(scene, camera);
var label = {type: "view", _style: {position: "absolute", left: 0, top: 0, width: 100, height: 40}};
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [label]});

var box = entityAt(0, 0, -10);
c.setColliderBox(box, 0, 0, 0, 1, 1, 1);
var ball = entityAt(3, 0, -10);
c.setColliderSphere(ball, 0, 0, 0, 0.5);
var ballPoint = pointOf(3, 0, -10);

var log = [];
_creatorUI.registerTouchStartEvent(function (id, x, y, entity) {
  log.push(["start", id, entity]);
  return {onEnd: function () { log.push(["end"]); }};
});
_creatorUI.registerTouchEndEvent(function (id, x, y, entity) { log.push(["release", id, entity]); });

steps([
  [30, function () {
    c.openScene(scene);
    test.mouse("down", 400, 300);
    test.mouse("drag", 420, 300);
    test.mouse("up", ballPoint[0], ballPoint[1]);
    test.mouse("down", 700, 100);
    test.mouse("up", 700, 100);
    same(log, [["start", 0, box], ["end"], ["release", 0, ball], ["start", 0, 0], ["end"], ["release", 0, 0]],
         "the press picks the box, the release over the ball picks the ball, empty space picks 0");

    log = [];
    c.setVisible(ball, false);
    test.mouse("down", ballPoint[0], ballPoint[1]);
    test.mouse("up", 400, 300);
    same(log, [["start", 0, 0], ["end"], ["release", 0, box]], "a hidden entity is not picked by the pointer");
    c.setVisible(ball, true);
  }],
  [30, function () {
    // Twice the pixels: the same points still pick the same entities.
    test.resize(800, 600, 2);
    log = [];
    test.mouse("down", ballPoint[0], ballPoint[1]);
    test.mouse("up", 400, 300);
    same(log, [["start", 0, ball], ["end"], ["release", 0, box]], "picks at density 2");
    c.closeScene();
  }],
]);
