// The 3D view as the runner hosts it: frames run by test.render3d beneath the UI on the 16 ms
// clock, captures of the drawn frame, resizes that reach the drawable, mouse input through the
// runner's event path, and the close.
var c = _creator;
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }
function near(actual, expected, what) {
  check(actual.every(function (v, i) { return Math.abs(v - expected[i]) <= 2; }),
        what + ": got " + JSON.stringify(actual) + ", expected " + JSON.stringify(expected));
}
var GREEN = [0, 255, 0], WHITE = [255, 255, 255], SKY = [0x33, 0x66, 0x99];

same(test.render3d(2), 0, "no frames while no 3D view is shown");
var early = [];
c.captureImage(0, function () { early.push("captured"); }, function (e) { early.push(e.message); });
same(early, ["Scene did not open"], "a capture without a 3D view");
c.createGLView();

c.createEngine(["capture"]);
var scene = c.createScene();
var camera = c.createEntity();
c.attachCameraToAR(scene, camera);
c.setSkybox(scene, 0x336699);
var box = {type: "view", _style: {position: "absolute", left: 0, top: 0, width: 200, height: 100, backgroundColor: "#00ff00"}};
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [box]});
var dts = [];
var got = null, answers = [], refused = [];
c.setLateUpdate(function (dt) { dts.push(Math.round(dt * 1000)); });

steps([
  [30, function () {
    c.openScene(scene);
    same(test.render3d(3), 3, "three frames run");
    same(dts, [0, 16, 16], "the first frame's dt is 0, then the clock's 16 ms");
    near(rgb(400, 300), SKY, "the 3D frame beneath the screen");
    near(rgb(799, 599), SKY, "to the root's corner");
    same(rgb(50, 50), GREEN, "the screen over the 3D frame");
    same(test.pixel(400, 300)[3], 255, "opaque");
    same([test.render3d(0), test.render3d(-3), test.render3d(), test.render3d(1.7)], [1, 1, 1, 1], "small counts");
    same(test.render3d("many"), false, "frames that are no number are refused");

    c.captureImage(scene, function (id, name, size) {
      got = [name, size > 100, _creatorUtils.fetchSlice(id, 1, 4)];
    }, function (e) { got = e.message; });
    same(got, null, "a capture waits for the next frame");
    test.render3d(1);
    same(got, null, "and is answered on a later turn of the main loop, outside the frame");
  }],
  [0, function () {
    same(got, ["image.png", true, "PNG"], "the frame's PNG as a new buffer");
    c.captureImage(scene, function () { answers.push("first"); }, function (e) { answers.push("first: " + e.message); });
    c.captureImage(scene, function () { answers.push("second"); }, function (e) { answers.push("second: " + e.message); });
    same(answers, ["first: Failed to capture image"], "a newer request answers the older one at once");
    test.render3d(1);
  }],
  [0, function () {
    same(answers, ["first: Failed to capture image", "second"], "the newer one gets the frame");
  }],
  [30, function () {
    test.resize(300, 200, 2);
    same(test.render3d(1), 1, "a frame after the resize");
    near(rgb(299, 199), SKY, "the drawable follows the root");
    same(rgb(50, 50), GREEN, "the screen still on top");
    test.resize(800, 600, 1);
    test.render3d(1);

    var log = [];
    _creatorUI.registerTouchStartEvent(function (id, x, y, e) {
      log.push(["start", id, x, y, e]);
      return {onMove: function (d) { log.push(["move", d.clientX, d.clientY, d.deltaX, d.deltaY]); },
              onEnd: function (d) { log.push(["end", d.clientX, d.clientY, d.deltaX, d.deltaY]); }};
    });
    _creatorUI.registerTouchEndEvent(function (id, x, y, e) { log.push(["release", id, x, y, e]); });
    test.mouse("down", 400, 300);
    test.mouse("drag", 410.5, 305);
    test.mouse("down", 100, 100, 1, 3);
    test.mouse("up", 420, 310);
    test.mouse("drag", 500, 500);
    same(log, [["start", 0, 400, 300, 0], ["move", 410.5, 305, 10.5, 5], ["end", 420, 310, 9.5, 5],
               ["release", 0, 420, 310, 0]], "presses, drags and releases on pointer 0 with the pick");
  }],
  [30, function () {
    var pending = [];
    c.captureImage(scene, function () { pending.push("captured"); }, function (e) { pending.push(e.message); });
    c.closeScene();
    same(pending, ["Failed to capture image"], "a capture pending when the view leaves");
    same(test.render3d(1), 0, "no frames after the close");
    same([rgb(50, 50), rgb(400, 300)], [GREEN, WHITE], "the UI over white after the close");

    // An engine made without "capture": the next view is framebuffer-only.
    c.createEngine(null);
    var plain = c.createScene();
    c.attachCameraToAR(plain, c.createEntity());
    c.setSkybox(plain, 0x336699);
    c.openScene(plain);
    c.captureImage(plain, function () { refused.push("captured"); }, function (e) { refused.push(e.message); });
    same(test.render3d(1), 1, "frames without capture support");
    near(rgb(400, 300), SKY, "the frame still shows");
    c.closeScene();
  }],
  [0, function () {
    same(refused, ["Failed to capture image"], "no capture without the option");
  }],
  [30, function () {
    // A new engine while the view shows a scene of the old one: the view makes its swap chain
    // again and the new engine's scene draws.
    c.createEngine(null);
    var first = c.createScene();
    c.attachCameraToAR(first, c.createEntity());
    c.setSkybox(first, 0x336699);
    c.openScene(first);
    same(test.render3d(2), 2, "frames of the first engine");
    near(rgb(400, 300), SKY, "its sky");
    c.createEngine(null);
    test.render3d(1);  // the new engine has no open scene yet: nothing may break
    var second = c.createScene();
    c.attachCameraToAR(second, c.createEntity());
    c.setSkybox(second, 0x993366);
    c.openScene(second);
    same(test.render3d(2), 2, "frames of the new engine");
    near(rgb(400, 300), [0x99, 0x33, 0x66], "the new engine's sky");
    same(rgb(50, 50), GREEN, "the screen still on top");
    c.closeScene();
  }],
]);
