// AR controllers as scripts see them in the runner: the recording fake under "test" logs every
// call, launches answer on a later turn as test.arSetLaunch says, materials as test.arSetMaterial
// says, statuses when test.arStatus asks; the stand-in "default" has no AR.
var c = _creator;
c.createEngine(null);
var a = c.createScene(), b = c.createScene();
var heard = [];

same(test.arLog(), [], "no calls yet");
c.createARController(a, 3, "nobody", null);
same(test.arStatus(1, 0, true), false, "unknown factory names make no controller");

c.createARController(a, 3, "test", function (n, f) { heard.push(["status a", n, f]); });
c.createARController(b, 4, "test", function (n, f) { heard.push(["status b", n, f]); });
var root = c.createRootAnchor(a);
var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);
var surface = _creatorCanvas.rasterize(0, 4, 4, 1, square, square.length, ["#ff0000"]);
var bytes = 0, anchor = 0;
_creatorCanvas.toFile(surface, "png", function (id, n) {
  bytes = n;
  anchor = c.createAnchor(a, 2.5, id);
}, function () { heard.push("no buffer"); });
var stale = c.createAnchor(b, 1, 987654);
same([c.isVisible(root), c.isVisible(anchor), c.isVisible(stale)], [false, false, true], "anchors hidden unless stale");
same(c.getSceneMaterial(a), 0, "no material by default");
test.arSetMaterial(17);
same([c.getSceneMaterial(b), c.getSceneMaterial(99)], [17, 0], "the controller's material; none without one");
test.arSetMaterial(null);
same([test.arSetMaterial("x"), test.arSetMaterial(-1), test.arSetLaunch(5)], [false, false, false], "refused arguments");
same(test.arStatus(2, 8, false), true, "controller 2 calls its status function");
same([test.arStatus(3, 1, true), test.arStatus(1, 1, "yes")], [false, false], "no controller 3; the flag is a boolean");
same(heard, [["status b", 8, false]], "the status reaches the script");

test.arSetLaunch("camera denied");
c.launchAR(b, function () { heard.push("b launched"); }, function (e) { heard.push("b: " + e.message); });
test.arSetLaunch("launched");
c.launchAR(a, function () { heard.push("a launched"); }, function (e) { heard.push("a: " + e.message); });
same(heard.length, 1, "launches answer on a later turn");

steps([
  [20, function () {
    same(heard.slice(1), ["b: camera denied", "a launched"], "failed, then launched");
    c.stopAR();
    c.stopAR();
    c.openScene(a);
    c.openScene(b);  // a stops being current
    c.closeScene();  // b stops
    same(test.arLog(), [[1, "root", root], [1, "anchor", anchor, bytes, 2.5], [1, "material"], [2, "material"],
                        [2, "launch"], [1, "launch"], [1, "stop"], [1, "stop"], [2, "stop"]], "every call in order");
    check(bytes > 0, "the anchor's bytes were counted");

    // The stand-in of platforms without AR.
    c.createARController(a, 3, "default", null);
    same(c.getSceneMaterial(a), 0, "the stand-in has no material");
    c.launchAR(a, function () { heard.push("default launched"); }, function (e) { heard.push(e.message); });
  }],
  [20, function () {
    same(heard.slice(3), ["AR is not supported on this platform"], "the stand-in cannot launch");
    same(test.arLog().length, 10, "replacing the test controller stops it");
    same(test.arLog()[9], [1, "stop"], "the replaced controller stops");
  }],
]);
